// The word generator: short random words of alternating consonants and
// vowels followed by digits, such as "kaz42" or "ovi07". Provided by the
// target pronix::pronix.
//
// A word's letters start with a consonant or a vowel by a coin toss; then
// each letter and each digit is drawn uniformly from its alphabet: 18
// consonants without x for a first letter, 19 with x for the others, the
// vowels "aeioy" and the ten digits. A shape asks for at most 6 letters.
//
// Words come from the process-wide source (New, NewWord), seeded from the
// clock and so not secret, or from an engine of the caller's (Word,
// UniqueWords): SystemRandom for words nobody can predict, or a seeded
// engine such as std::mt19937_64 for words that repeat with the seed.
// One word holds EntropyBits(shape) bits, 17.46 for Shape{} (its
// likeliest word MinEntropyBits(shape), 16.54): a name, not a secret; a
// secret wants a Phrase of the bits it needs, counted as min-entropy.
#pragma once

// First, so that below C++20 this header gives one line that says so and
// nothing else: <pronix/export.hpp> says it, and the rest is read only at
// C++20.
#include "pronix/export.hpp"
#if __cplusplus >= 202002L

#include <concepts>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "pronix/base.hpp"
#include "pronix/internal/words.hpp"

namespace pronix {

// How many letters and digits a word has. Letters past 6 give 6, and a
// negative count of either gives none. The defaults are those of the
// pronix command: three letters, two digits.
struct Shape {
  int letters = 3;
  int digits = 2;
};

// Number of letters at the start of a word made by New, Shape{}.letters
// unless changed; 7 and above give 6, and 0 or below give none.
PRONIX_API extern constinit std::int64_t PrefixLength;

// Number of digits after the letters of a word made by New,
// Shape{}.digits unless changed; 0 or below give none.
PRONIX_API extern constinit std::int64_t DigitLength;

// Makes one word of PrefixLength letters and DigitLength digits from the
// process-wide random source: a coin toss picks a consonant or a vowel to
// start, then one draw per letter and per digit. The source is seeded from
// the clock in nanoseconds at start-up, and a forked child seeds it again
// from the clock before its first word, so that the children of one
// program make words of their own (only where the kernel cannot wipe a
// page in a child and /proc is missing does a child made without fork's
// handlers, in another PID namespace with its parent's process id, go on
// with its parent's words); its words are not secret (use Word with
// SystemRandom for those) and no sequence is promised for a seed.
// Throws std::bad_alloc (or std::length_error) when the word does not fit
// in memory. Safe to call from several threads while nobody writes the
// two settings: the source draws under a lock of its own.
PRONIX_API std::string New();

// Returns one character per alphabet, character i drawn uniformly from
// alfabets[i] by the process-wide source. An empty list gives the empty
// string without drawing. Throws std::invalid_argument, having drawn
// nothing, if an alphabet is empty.
PRONIX_API std::string NewWord(std::span<const std::string_view> alfabets);

// A std::uniform_random_bit_generator of 64-bit values from the kernel's
// random source (getrandom), for words that must not be guessed:
// pronix::Word(shape, pronix::SystemRandom{}).
//
// The values come from a buffer of the calling thread's, which one
// system call refills a page at a time, so that a word costs no system
// call of its own; each value is erased from the buffer as it is handed
// out. The kernel wipes the buffer in a forked child (MADV_WIPEONFORK), so
// a child never hands out the values its parent holds, however it was
// forked; where the kernel cannot (before Linux 4.14, or under an emulator
// that takes the advice and ignores it, as qemu-user does), or the buffer
// cannot be mapped, every value is read from the kernel on its own.
//
// An object holds no state of its own: objects are free to make, copy and
// pass by value, and any number of threads may draw at once, each from
// its own buffer (but not a signal handler, which would share the buffer
// of the thread it stops). A call blocks only while the kernel's pool is not
// yet ready at boot, as getrandom does. Where the kernel has no getrandom
// (ENOSYS, before Linux 3.17) or a seccomp filter refuses it (EPERM), the
// bytes come from /dev/urandom, opened close-on-exec for each refill, as
// Python's os.urandom takes them; that device does not wait for the pool.
// Only the kernel's random device is read there (a character device 1:9
// or 1:8), never a file or another device left at that path.
// Throws std::system_error, in std::generic_category, with the errno of
// the call that failed and the name of what failed when the kernel gives
// no random bytes: getrandom failing other than by EINTR, ENOSYS or EPERM,
// or /dev/urandom failing to open or read (ENOENT without /dev, say);
// ENODEV when that path holds anything but the random device; EIO when
// either gives 0 bytes, which asked again would never end.
class SystemRandom {
 public:
  using result_type = std::uint64_t;
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() {
    return std::numeric_limits<result_type>::max();
  }
  PRONIX_API result_type operator()();
};

// Makes one word of the given shape, as New does, with every draw taken
// from engine: SystemRandom, std::mt19937_64, std::random_device or any
// std::uniform_random_bit_generator, a variable or a temporary, as
// std::shuffle takes it. Uses no global state. Throws as New does, and
// passes on what the engine throws.
//
// Draws are pronix's own, not std::uniform_int_distribution's, so that one
// engine type and seed give the same words with any standard library. A
// word of L letters (at most 6) and D digits makes 1 + L + D draws, in
// this order: the coin (bound 2; 1 means a vowel first), each letter
// (bound 18, 19 or 5), each digit (bound 10). A draw over 0 to n - 1 takes
// a 64-bit value x and returns the high 64 bits of the 128-bit product
// x * n, unless its low 64 bits are below 2^64 mod n; then it takes a new
// x and tries again (D. Lemire, "Fast random integer generation in an
// interval", 2019). Every value is equally likely, and a retry comes with
// chance below 2^-59 for the bounds of a word.
//
// The 64-bit value x is made of the engine's outputs, the first in the
// highest bits. An engine whose outputs take 2^b values (max() - min() + 1
// a power of two) gives b bits an output, out - min(): one output a value
// for 64 bits (std::mt19937_64, SystemRandom), two for 32 (std::mt19937,
// std::random_device), ceil(64 / b) in general, keeping the low 64 bits.
// Any other engine gives the largest b with 2^b <= max() - min() + 1, and
// an output with out - min() >= 2^b is skipped: std::minstd_rand takes 30
// bits an output, and about 2 outputs for each 30 bits.
//
// Instantiated in the caller's code for the caller's engine, and hidden
// there, so that a caller's shared library does not export it.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[gnu::visibility("hidden")]] std::string Word(Shape shape, G&& engine);

// The number of distinct words of a shape, saturating at the largest
// std::uint64_t: 218,500 for Shape{} (18 * 5 * 19 consonant-first and
// 5 * 19 * 5 vowel-first letter runs, times 100 digit pairs), 1,669,625
// for Shape{6, 0}, 10^d for Shape{0, d}, 1 for Shape{0, 0} (the empty
// word).
PRONIX_API std::uint64_t PoolSize(Shape shape);

// Sets *words to n distinct words of the shape, in random order: a draw
// without replacement from all PoolSize(shape) words of the shape, every
// word equally likely at each place. (Word, by contrast, starts with a
// vowel half the time, so that its vowel-first words, fewer, each come
// more often.) The draws are pronix's own, as Word's, so that one engine
// type and seed give the same batch with any standard library, and a
// batch is the start of every longer one from the same seed; the batch is
// not Word's words. n = 0 gives an empty batch.
//
// The words of a pool of P < 2^64 are numbered, and the batch is the first
// n steps of a Fisher-Yates shuffle of the numbers: n draws, with bounds
// P, P - 1, ... A pool past 64 bits, of which any batch that fits in
// memory is a tiny part, gives words drawn alike one by one (their letters
// by one draw over the pool's letter runs, then a draw per digit), a
// repeat drawn again.
//
// Fails, drawing nothing and leaving *words as it was, with the message
// "cannot make N distinct words of L letters and D digits: the pool
// holds P" when n > PoolSize(shape) (L and D as the shape gives them: at
// most 6 letters, no negative count). Takes time and memory in proportion
// to n, not to the pool, and stays quick when n is all of it: beside the
// n words, while it works, an index of at most some 40 bytes a word (the
// list of the pool's numbers, 8 bytes each, when n is half the pool or
// more). Throws std::bad_alloc, leaving *words as it was, when those do
// not fit in memory, and passes on what the engine throws.
//
// Instantiated in the caller's code, and hidden there, as Word is.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error UniqueWords(
    Shape shape, std::uint64_t n, G&& engine, std::vector<std::string>* words);

// Returns n words of the shape, all drawn from engine: the words of n calls
// of Word(shape, engine) in order, so that one engine type and seed give
// the same list with any standard library, and a list is the start of
// every longer one from the same seed. Repeats may come, as from Word;
// UniqueWords makes distinct ones. n = 0 gives an empty list and draws
// nothing. Throws std::length_error, having drawn nothing, when n is more
// than a std::vector can hold, std::bad_alloc (or std::length_error) when
// the words do not fit in memory, and passes on what the engine throws.
//
// Instantiated in the caller's code, and hidden there, as Word is.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[gnu::visibility("hidden")]] std::vector<std::string> Words(Shape shape,
                                                             std::uint64_t n,
                                                             G&& engine) {
  std::vector<std::string> words;
  if (n > words.max_size()) {
    throw std::length_error("pronix::Words: " + std::to_string(n) +
                            " words are more than a list holds");
  }
  words.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) words.push_back(Word(shape, engine));
  return words;
}

// Sets *count to the number of words of the shape that a phrase of at
// least `bits` bits takes, its strength counted as min-entropy: -log2 of
// the chance of the likeliest phrase, the likeliest word each time, which
// a guesser who tries the likeliest first must beat. That is the least
// count with count * MinEntropyBits(shape) >= bits, the product taken in
// double: 4 words for 64 bits of Shape{}, 66.14 bits of min-entropy (and
// 69.84 of Shannon entropy, count * EntropyBits(shape)); 4 words too for
// 50 bits, where Shannon entropy would count 3; 0 words for 0 bits.
// Fails, leaving *count as it was, with one of these messages (B as
// std::to_chars writes the double shortest, L and D as the shape gives
// them: at most 6 letters, no negative count):
//   "cannot make a phrase of B bits: the bits must be a finite number,
//   0 or more" when bits is negative, NaN or infinite;
//   "cannot make a phrase of B bits from words of L letters and D digits:
//   such a word holds no bits" when bits > 0 and the shape has only one
//   word (no letters and no digits);
//   "cannot make a phrase of B bits from words of L letters and D digits:
//   it takes more than 18446744073709551615 words" when no count of
//   std::uint64_t reaches bits.
[[nodiscard]] PRONIX_API base::Error PhraseWords(double bits, Shape shape,
                                                 std::uint64_t* count);

// Sets *phrase to PhraseWords(bits, shape) words of the shape, drawn from
// engine and joined by separator: the words that Words(shape, count,
// engine) gives, "kaz42-ovi07-tek87-bam43" for 64 bits of Shape{} with the
// separator "-" (with SystemRandom 66.14 bits of min-entropy, 69.84 of
// Shannon entropy; a seeded engine gives words that repeat with the seed,
// and so no secret). Fails as PhraseWords does, drawing nothing and
// leaving *phrase as it was. Throws std::bad_alloc (or std::length_error),
// leaving *phrase as it was, when the phrase does not fit in memory, and
// passes on what the engine throws.
//
// Instantiated in the caller's code, and hidden there, as Word is.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error Phrase(
    double bits, Shape shape, std::string_view separator, G&& engine,
    std::string* phrase) {
  std::uint64_t count = 0;
  base::Error error = PhraseWords(bits, shape, &count);
  if (!error.ok()) return error;
  std::string joined;
  joined.reserve(internal::PhraseLength(shape, count, separator.size()));
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i > 0) joined += separator;
    joined += Word(shape, engine);
  }
  *phrase = std::move(joined);
  return error;
}

// The Shannon entropy, in bits, of the words of this shape as Word and New
// make them: each kind of first letter comes with chance one half,
// whatever its number of words. 17.46 for Shape{}, 20.67 for Shape{6, 0}.
// UniqueWords draws every word of the pool alike, log2(PoolSize) bits for
// its first word. The right figure for names; a secret is counted by
// MinEntropyBits.
PRONIX_API double EntropyBits(Shape shape);

// The min-entropy, in bits, of the words of this shape as Word and New
// make them: -log2 of the chance of the likeliest word, the figure that
// bounds a guesser who tries the likeliest words first. The coin gives
// each kind of first letter chance one half, so a word of the kind with
// fewer letter runs is the likelier: 1 + log2 of that kind's runs, plus
// log2 10 a digit. 16.54 for Shape{} (a vowel-first word, 1 in 95,000:
// 2 * 475 runs * 100 digit pairs), 20.63 for Shape{6, 0} (a
// consonant-first one, 1 in 1,624,500), d * log2 10 for Shape{0, d},
// where both sides of the coin give the same word and so it decides
// nothing, and 0 for Shape{0, 0}, the one empty word; 0 exactly when the
// shape has one word. Never more than EntropyBits(shape), and equal to
// it without letters. PhraseWords counts a phrase's strength by it.
PRONIX_API double MinEntropyBits(Shape shape);

template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
    std::string Word(Shape shape, G&& engine) {
  auto draw = [&engine](std::uint64_t n) {
    return internal::Uniform(n, engine);
  };
  return internal::MakeWord(shape.letters, shape.digits,
                            internal::Drawer(draw));
}

template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
    base::Error UniqueWords(Shape shape, std::uint64_t n, G&& engine,
                            std::vector<std::string>* words) {
  auto draw = [&engine](std::uint64_t bound) {
    return internal::Uniform(bound, engine);
  };
  return internal::MakeUniqueWords(shape, n, internal::Drawer(draw), words);
}

}  // namespace pronix

#endif  // __cplusplus >= 202002L
