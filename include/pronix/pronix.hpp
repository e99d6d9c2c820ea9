// The word generator: short random words of alternating consonants and
// vowels followed by digits, such as "kaz42" or "ovi07", and phrases of
// them as strong as a secret needs. Provided by the target pronix::pronix.
//
//   // A name: 17.46 bits, EntropyBits(pronix::Shape{}).
//   std::string name = pronix::Word(pronix::Shape{}, pronix::SystemRandom{});
//   // A secret of at least 64 bits: "kaz42-ovi07-tek87-bam43".
//   std::string secret;
//   if (!pronix::Phrase(64, pronix::Shape{}, "-", pronix::SystemRandom{},
//                       &secret).ok()) { ... }
//
// Words come from an engine of the caller's (Word, Words, UniqueWords,
// Phrase): SystemRandom for words nobody can predict, or a seeded engine
// such as std::mt19937_64 for words that repeat with the seed, the same
// with any standard library and on any processor. New and NewWord draw
// from the process-wide source that the pronix command uses, seeded from
// the clock and so not secret. The messages of the errors are in
// doc/library.md.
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

// Shape: how many letters and digits a word has.
//
//   pronix::Shape{6, 1}  // words such as "bakoze7"
//
// Letters past 6 give 6, and a negative count of either gives none. The
// defaults, three letters and two digits, are the pronix command's.
struct Shape {
  int letters = 3;
  int digits = 2;
};

// PrefixLength and DigitLength: the letters and digits of New's words,
// Shape{}'s unless changed; the pronix command's -p and -d set them.
//
//   pronix::DigitLength = 4;  // New() gives words such as "kaz4217"
//
// 7 letters and above give 6; 0 or below give none of either.
PRONIX_API extern constinit std::int64_t PrefixLength;
PRONIX_API extern constinit std::int64_t DigitLength;

// New: one word of PrefixLength letters and DigitLength digits from the
// process-wide random source, as the pronix command makes it.
//
//   std::string word = pronix::New();  // such as "kaz42"
//
// The source is seeded from the clock in nanoseconds at start-up, and a
// forked child seeds it again from the clock before its first word (only
// where the kernel cannot wipe a page in a child and /proc is missing does
// a child made without fork's handlers, in another PID namespace with its
// parent's process id, go on with its parent's words): words that are not
// secret (Word with SystemRandom makes those), and no sequence promised
// for a seed. Throws std::bad_alloc (or std::length_error) when
// the word does not fit in memory. Safe to call from several threads while
// nobody writes the two settings: the source draws under a lock of its
// own.
PRONIX_API std::string New();

// NewWord: one character from each alphabet of a list, drawn by the
// process-wide source.
//
//   const std::string_view alfabets[] = {"ab", "0123456789"};
//   pronix::NewWord(alfabets);  // such as "b7"
//
// Character i is drawn uniformly from alfabets[i]; an empty list gives the
// empty string without drawing. Throws std::invalid_argument, having drawn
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

// Word: one word of the shape, every draw taken from engine.
//
//   std::mt19937_64 engine(42);
//   pronix::Word(pronix::Shape{6, 4}, engine);  // "osaxan3230"
//
// engine is SystemRandom, std::mt19937_64, std::random_device or any
// std::uniform_random_bit_generator, a variable or a temporary, as
// std::shuffle takes it. Uses no global state. Throws std::bad_alloc (or
// std::length_error) when the word does not fit in memory, and passes on
// what the engine throws.
//
// The draws are pronix's own, so that one engine type and seed give the
// same words with any standard library: 1 + L + D of them, the coin (1 is
// a vowel first), each letter, each digit, each by Lemire's
// multiply-and-reject on a 64-bit value made of one output of a 64-bit
// engine, or of two of a 32-bit one, the first in the highest bits.
//
// Instantiated in the caller's code for the caller's engine, and hidden
// there, so that a caller's shared library does not export it; so are the
// other templates below.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[gnu::visibility("hidden")]] std::string Word(Shape shape, G&& engine) {
  auto draw = [&engine](std::uint64_t n) {
    return internal::Uniform(n, engine);
  };
  return internal::MakeWord(shape.letters, shape.digits,
                            internal::Drawer(draw));
}

// PoolSize: the number of distinct words of a shape, saturating at the
// largest std::uint64_t.
//
//   pronix::PoolSize(pronix::Shape{})  // 218,500
//
// That is 18 * 5 * 19 consonant-first and 5 * 19 * 5 vowel-first letter
// runs, times 100 digit pairs; 1 for Shape{0, 0}, the empty word.
PRONIX_API std::uint64_t PoolSize(Shape shape);

// UniqueWords: n distinct words of the shape, in random order, every word
// of the pool alike.
//
//   std::vector<std::string> words;
//   if (!pronix::UniqueWords(pronix::Shape{}, 1000, pronix::SystemRandom{},
//                            &words).ok()) { ... }
//
// A draw without replacement from all PoolSize(shape) words: not Word's
// words, whose coin makes each of the fewer vowel-first words likelier.
// One engine type and seed give the same batch with any standard library,
// and a batch is the start of every longer one from the same seed. Fails,
// drawing nothing and leaving *words as it was, with a message that names
// the pool's size when n > PoolSize(shape). Takes time and memory in
// proportion to n, not to the pool: beside the words, at most some 40
// bytes a word. Throws std::bad_alloc, leaving *words as it was, when
// those do not fit in memory, and passes on what the engine throws.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error UniqueWords(
    Shape shape, std::uint64_t n, G&& engine, std::vector<std::string>* words) {
  auto draw = [&engine](std::uint64_t bound) {
    return internal::Uniform(bound, engine);
  };
  return internal::MakeUniqueWords(shape, n, internal::Drawer(draw), words);
}

// Words: n words of the shape from engine, those of n calls of Word.
//
//   pronix::Words(pronix::Shape{}, 3, std::mt19937_64(42))
//   // {"osa90", "ehe05", "oty74"}
//
// Repeats may come, as from Word; UniqueWords makes distinct ones. n = 0
// draws nothing. Throws std::length_error, having drawn nothing, when n is
// more than a std::vector holds, std::bad_alloc (or std::length_error)
// when the words do not fit in memory, and passes on what the engine
// throws.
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

// PhraseWords: how many words of the shape a phrase of at least `bits`
// bits takes, its strength counted as min-entropy.
//
//   std::uint64_t count = 0;
//   if (pronix::PhraseWords(64, pronix::Shape{}, &count).ok()) { ... }  // 4
//
// The least count with count * MinEntropyBits(shape) >= bits, the product
// a double's on every processor: a guesser who tries the likeliest phrase
// first must beat it. 4 default words hold 66.14 bits of min-entropy
// (69.84 of Shannon entropy); 50 bits take 4 too, where Shannon entropy
// would count 3. Fails, leaving *count as it was, when bits is negative,
// NaN or infinite, when bits > 0 and the shape has one word only (no
// letters and no digits), and when no std::uint64_t count reaches bits.
[[nodiscard]] PRONIX_API base::Error PhraseWords(double bits, Shape shape,
                                                 std::uint64_t* count);

// Phrase: PhraseWords(bits, shape) words from engine, joined by separator.
//
//   std::string phrase;
//   if (pronix::Phrase(64, pronix::Shape{}, "-", pronix::SystemRandom{},
//                      &phrase).ok()) { ... }  // "kaz42-ovi07-tek87-bam43"
//
// The words are those of Words(shape, count, engine); a seeded engine
// gives a phrase that repeats with the seed, and so no secret. Fails as
// PhraseWords does, and throws std::length_error when the phrase is longer
// than a std::string holds or std::bad_alloc when it does not fit in
// memory, each before its first draw; passes on what the engine throws.
// Whenever it fails or throws, *phrase is left as it was.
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

// EntropyBits: the Shannon entropy, in bits, of the words of a shape as
// Word and New make them: the figure for names.
//
//   pronix::EntropyBits(pronix::Shape{})  // 17.46
//
// Each kind of first letter comes with chance one half, whatever its
// number of words; UniqueWords' first word, every word alike, holds
// log2(PoolSize) bits. The same bits on every processor.
PRONIX_API double EntropyBits(Shape shape);

// MinEntropyBits: the min-entropy, in bits, of the words of a shape as
// Word and New make them, -log2 of the chance of the likeliest word: the
// figure for a secret, which PhraseWords counts by.
//
//   pronix::MinEntropyBits(pronix::Shape{})  // 16.54
//
// The coin gives each kind of first letter chance one half, so a word of
// the kind with fewer letter runs is the likelier: for Shape{} a
// vowel-first word, 1 in 95,000. 0 exactly when the shape has one word;
// never more than EntropyBits(shape), and equal to it without letters.
// The same bits on every processor.
PRONIX_API double MinEntropyBits(Shape shape);

}  // namespace pronix

#endif  // __cplusplus >= 202002L
