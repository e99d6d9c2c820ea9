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
#include "pronix/internal/exclusions.hpp"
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

// Words without the strings of a list ---------------------------------------
//
// A list of strings that no word may contain, anywhere, across the letters
// and digits too ("x69" in "kax69"): what a word must not spell, which is
// its user's call (pronix ships no list). Every word function and figure
// has an overload that takes one after the shape:
//
//   pronix::Exclusions list;
//   const std::string_view strings[] = {"ass", "sex", "69", "666"};
//   if (auto error = pronix::MakeExclusions(strings, &list); !error.ok()) ...
//   std::string word;
//   auto error = pronix::Word(pronix::Shape{}, list, pronix::SystemRandom{},
//                             &word);
//
// Word with a list gives Word's words without it, those that contain a
// string drawn again: a seeded engine gives Word's seeded words with the
// excluded ones left out, on every platform. The figures are counted on
// what is left, exactly: an automaton over the strings counts the words of
// the shape that avoid them, place by place, in milliseconds for any
// shape and list, never by walking the pool.

// A list of excluded strings, made by MakeExclusions. The default value
// excludes nothing: with it every overload below gives what the function
// without a list gives. A value is cheap to copy and copies share the
// list; any number of threads may use one at once.
class Exclusions {
 public:
  Exclusions() = default;

 private:
  friend class internal::ExclusionList;
  std::shared_ptr<const internal::ExclusionList> list_;
};

// Sets *exclusions to the list of these strings. Each is one or more
// lowercase ASCII letters and digits; repeats and strings that no word
// can hold (a "w", a letter after a digit, two vowels side by side) are
// allowed and change nothing. Fails, leaving *exclusions as it was, with
// the message "cannot exclude string I, "S": REASON", I the string's place
// in strings from 0, S the string with any byte outside printable ASCII
// as \xHH, and REASON "an empty string is in every word" or ""C" is not a
// lowercase letter or a digit" for its first such byte. Takes time and
// memory in proportion to the strings' length, 10,000 strings in about a
// millisecond; throws std::bad_alloc when they do not fit in memory.
[[nodiscard]] PRONIX_API base::Error MakeExclusions(
    std::span<const std::string_view> strings, Exclusions* exclusions);
[[nodiscard]] PRONIX_API base::Error MakeExclusions(
    std::span<const std::string> strings, Exclusions* exclusions);

// Sets *word to Word(shape, engine) drawn until it contains none of the
// strings: Word's words, the excluded ones skipped, so that every word
// left keeps its chance relative to the others. Fails, drawing nothing and
// leaving *word as it was, when drawing again would not end soon (L and D
// as the shape gives them, P the share of Word's words that is left, in
// percent, to two figures):
//   "cannot make words of L letters and D digits without the excluded
//   strings: every such word contains one";
//   "cannot make words of L letters and D digits without the excluded
//   strings: only P% of the words drawn are left, less than the 0.1% that
//   drawing again needs".
// Throws as Word does, leaving *word as it was. Instantiated in the
// caller's code, and hidden there, as Word is.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error Word(
    Shape shape, const Exclusions& exclusions, G&& engine, std::string* word) {
  base::Error error = internal::CheckDrawable(shape, exclusions, 1);
  if (!error.ok()) return error;
  auto draw = [&engine](std::uint64_t n) {
    return internal::Uniform(n, engine);
  };
  *word = internal::MakeWordWithout(shape, exclusions, internal::Drawer(draw));
  return error;
}

// Sets *words to n words of Word(shape, exclusions, engine), in order: the
// words of Words(shape, m, engine) for some m >= n with the excluded ones
// left out. Fails as Word with a list does when n > 0, drawing nothing and
// leaving *words as it was; throws as Words does.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error Words(
    Shape shape, const Exclusions& exclusions, std::uint64_t n, G&& engine,
    std::vector<std::string>* words) {
  std::vector<std::string> made;
  if (n > made.max_size()) {
    throw std::length_error("pronix::Words: " + std::to_string(n) +
                            " words are more than a list holds");
  }
  base::Error error = internal::CheckDrawable(shape, exclusions, n);
  if (!error.ok()) return error;
  auto draw = [&engine](std::uint64_t bound) {
    return internal::Uniform(bound, engine);
  };
  made.reserve(static_cast<std::size_t>(n));
  for (std::uint64_t i = 0; i < n; ++i) {
    made.push_back(
        internal::MakeWordWithout(shape, exclusions, internal::Drawer(draw)));
  }
  *words = std::move(made);
  return error;
}

// Sets *words to n distinct words of the shape that contain none of the
// strings, in random order, each of them alike at each place: with a list
// that excludes no word of the shape, the batch of UniqueWords(shape, n,
// engine). Otherwise each word is drawn alike from the whole pool, one
// that contains a string or came before drawn again. Fails, drawing
// nothing and leaving *words as it was, when n > 0 and
//   "cannot make words of L letters and D digits without the excluded
//   strings: every such word contains one";
//   "cannot make N distinct words of L letters and D digits: the pool holds
//   P, of which Q contain no excluded string" when n > Q;
//   "cannot make distinct words of L letters and D digits without the
//   excluded strings: only S% of the pool is left, less than the 0.1% that
//   drawing again needs".
// Takes some n / share draws, and more as n nears what is left; throws
// as UniqueWords does.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error UniqueWords(
    Shape shape, const Exclusions& exclusions, std::uint64_t n, G&& engine,
    std::vector<std::string>* words) {
  auto draw = [&engine](std::uint64_t bound) {
    return internal::Uniform(bound, engine);
  };
  return internal::MakeUniqueWordsWithout(shape, exclusions, n,
                                          internal::Drawer(draw), words);
}

// The number of words of the shape that contain none of the strings,
// exactly, saturating at the largest std::uint64_t; 0 when every word
// contains one.
PRONIX_API std::uint64_t PoolSize(Shape shape, const Exclusions& exclusions);

// Sets *bits to the Shannon entropy, or to the min-entropy, of the words
// that Word(shape, exclusions, engine) makes: Word's distribution less the
// excluded words, the others in proportion, as far as a double holds it
// and the same on every processor. Without letters, or with one kind of
// first letter left, the words left are alike: log2 of their number.
// Fails, leaving *bits as it was, with "cannot count the entropy of words
// of L letters and D digits without the excluded strings: every such word
// contains one" ("min-entropy" for MinEntropyBits).
[[nodiscard]] PRONIX_API base::Error EntropyBits(Shape shape,
                                                 const Exclusions& exclusions,
                                                 double* bits);
[[nodiscard]] PRONIX_API base::Error MinEntropyBits(
    Shape shape, const Exclusions& exclusions, double* bits);

// Sets *count as PhraseWords does, by MinEntropyBits(shape, exclusions).
// Fails as PhraseWords does, its messages saying "from words of L letters
// and D digits without the excluded strings", and, for bits > 0, with
// ": every such word contains one" where nothing is left, ": only one
// such word is left, which holds no bits" where one is.
[[nodiscard]] PRONIX_API base::Error PhraseWords(double bits, Shape shape,
                                                 const Exclusions& exclusions,
                                                 std::uint64_t* count);

// Sets *phrase to PhraseWords(bits, shape, exclusions) words of
// Words(shape, exclusions, count, engine), joined by separator. Fails as
// PhraseWords and Word with a list do, drawing nothing and leaving *phrase
// as it was; throws as Phrase does.
template <typename G>
requires std::uniform_random_bit_generator<std::remove_reference_t<G>>
[[nodiscard, gnu::visibility("hidden")]] base::Error Phrase(
    double bits, Shape shape, const Exclusions& exclusions,
    std::string_view separator, G&& engine, std::string* phrase) {
  std::uint64_t count = 0;
  base::Error error = PhraseWords(bits, shape, exclusions, &count);
  if (!error.ok()) return error;
  std::string joined;
  joined.reserve(internal::PhraseLength(shape, count, separator.size()));
  error = internal::CheckDrawable(shape, exclusions, count);
  if (!error.ok()) return error;
  auto draw = [&engine](std::uint64_t bound) {
    return internal::Uniform(bound, engine);
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i > 0) joined += separator;
    joined +=
        internal::MakeWordWithout(shape, exclusions, internal::Drawer(draw));
  }
  *phrase = std::move(joined);
  return error;
}
// ----------------------------------------------------------------------------

}  // namespace pronix

#endif  // __cplusplus >= 202002L
