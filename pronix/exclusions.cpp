/*
 * Checks strings to exclude, keeps those that some word can hold, and builds an ExclusionList from
 * an automaton over them. For each shape, LeftOf counts the words left on each side of the coin:
 * letter runs that start with a consonant and runs that start with a vowel. From those counts it
 * derives the pool left, the entropy, the min-entropy and the shares left, and keeps the result in
 * a lock-free chain of at most kCachedShapes nodes. Word drawing redraws until the automaton finds
 * no excluded string. Distinct words are instead drawn evenly over the whole pool. The public
 * functions fall back to the plain figures whenever the list is null.
 */
#include "pronix/exclusions.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pronix/private.hpp"
#include "pronix/pronix.hpp"
#include "pronix/string_automaton.hpp"

namespace pronix {
namespace {

using internal::AsDouble;
using internal::ExclusionList;
using internal::Left;

// The characters that words are made of: each letter of the table once,
// then the digits.
std::string WordCharacters() {
  std::string characters;
  for (const std::string_view alfabet : internal::Order()) {
    for (const char c : alfabet) {
      // A letter shared by several alphabets enters only once, at its first place, so the
      // automaton's alphabet has no repeats.
      if (characters.find(c) == std::string::npos) characters += c;
    }
  }
  // Digits come after all letters; a string of digits only is still walked over this alphabet.
  return characters + std::string(internal::kDigits);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Only ASCII a to z counts; uppercase and bytes above 0x7f are refused by Make.
bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

// Whether some word of some shape holds string, a non-empty run of
// lowercase letters and digits: its letters, if any, are a run of at most
// kMaxLetters that fits the table's alphabets from some place on, on
// either side of the coin, and its digits follow them. (The word then has
// as many letters as that place and the string's letters, and digits
// enough.)
bool CanBeInAWord(std::string_view string) {
  // The string is already known to hold only letters and digits, so this is the length of its
  // leading letters: for "ab12" it is 2.
  const std::size_t letters = static_cast<std::size_t>(
      std::find_if(string.begin(), string.end(), IsDigit) - string.begin());
  // A letter after a digit, as in "1a", fits no word, because words put all letters before the
  // digits.
  if (!std::all_of(string.begin() + static_cast<std::ptrdiff_t>(letters),
                   string.end(), IsDigit)) {
    return false;
  }
  for (const bool vowel_first : {false, true}) {
    const auto run = internal::LetterRun(internal::kMaxLetters, vowel_first);
    // The string's letters are slid along the run. With no letters, from = 0 passes at once, so
    // any string of digits alone, such as "0", is kept.
    for (std::size_t from = 0; from + letters <= run.size(); ++from) {
      bool fits = true;
      for (std::size_t i = 0; i < letters && fits; ++i) {
        // The letter at offset i must belong to the alphabet of place from + i; the first miss
        // ends this placement.
        fits = run[from + i].find(string[i]) != std::string_view::npos;
      }
      if (fits) return true;
    }
  }
  return false;
}

// The string in double quotes, any byte outside printable ASCII as \xHH,
// and a quote or backslash after a backslash.
std::string Quoted(std::string_view string) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string quoted = "\"";
  for (const char c : string) {
    const auto byte = static_cast<unsigned char>(c);
    // A quote or backslash is escaped so that the quoted text reads back unambiguously.
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      quoted += c;
    } else {
      quoted += "\\x";
      // The high nibble first and then the low one, so the byte 0xc3 becomes \xc3.
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0xf];
    }
  }
  return quoted + "\"";
}

// Checks every string, names the first that is refused by `place`, and
// sets *exclusions to the list of those that a word can hold.
template <typename Place>
base::Error Make(std::span<const std::string_view> strings, Place place,
                 Exclusions* exclusions) {
  std::vector<std::string_view> kept;
  // Any refusal returns before *exclusions is set, so a failed call leaves the caller's list as it
  // was.
  for (std::size_t i = 0; i < strings.size(); ++i) {
    const std::string_view string = strings[i];
    // place(i) names the string by its index or by its line, depending on the caller.
    const auto refuse = [&](const std::string& reason) {
      return base::Error("cannot exclude " + place(i) + ", " + Quoted(string) +
                         ": " + reason);
    };
    if (string.empty()) return refuse("an empty string is in every word");
    const auto bad = std::find_if(string.begin(), string.end(), [](char c) {
      return !IsLetter(c) && !IsDigit(c);
    });
    if (bad != string.end()) {
      // Names only the first offending byte, itself quoted, so a non-printable byte shows as \xHH.
      return refuse(Quoted(std::string_view(&*bad, 1)) +
                    " is not a lowercase letter or a digit");
    }
    // A string that no word can hold is dropped without error, since excluding it changes nothing;
    // duplicates are kept.
    if (CanBeInAWord(string)) kept.push_back(string);
  }
  std::shared_ptr<const ExclusionList> list;
  // With nothing kept the list stays null, so Of returns nullptr and every caller takes the plain
  // path.
  if (!kept.empty()) list = std::make_shared<const ExclusionList>(kept);
  ExclusionList::Set(std::move(list), exclusions);
  return base::Error();
}

// Positions are counted from 0.
std::string AsString(std::size_t i) { return "string " + std::to_string(i); }

// The shape as a word has it: 0 to kMaxLetters letters, no negative count.
Shape Normal(Shape shape) {
  // Letters are clamped through LetterRun's length and digits below zero become 0, so shapes that
  // a word reads alike, such as {9, -1} and {6, 0}, share one cache entry.
  return Shape{
      static_cast<int>(internal::LetterRun(shape.letters, false).size()),
      std::max(shape.digits, 0)};
}

std::uint64_t RunsOf(std::span<const std::string_view> run) {
  std::uint64_t runs = 1;
  // The number of letter runs is the product of the alphabet sizes; an empty run gives 1.
  for (const std::string_view alfabet : run) runs *= alfabet.size();
  return runs;
}

// log2(10), rounded to a double.
constexpr double kLog2Ten = 3.321928094887362347870319429489390175864831393;

// Each sum, difference and product rounded once to a double, as on every
// processor.
using internal::Log2;
using internal::RoundedProduct;
using internal::RoundedSum;
double Difference(double a, double b) { return RoundedSum(a, -b); }
double Exp2(double x) { return AsDouble(std::exp2(x)); }

// log2 of a count.
double BitsOf(const Tally& tally) {
  // The tally holds its count as scaled times 2^exponent times 10^steady, so its log2 is the sum
  // of the three logs; this stays finite for counts far beyond std::uint64_t.
  const double mantissa = Log2(static_cast<double>(tally.scaled));
  const double steady =
      RoundedProduct(static_cast<double>(tally.steady), kLog2Ten);
  return RoundedSum(RoundedSum(mantissa, static_cast<double>(tally.exponent)),
                    steady);
}

// log2(2^a + 2^b).
double Log2Sum(double a, double b) {
  // The larger term is factored out: log2(2^a + 2^b) = high + log2(1 + 2^(low - high)). Exp2 then
  // never overflows, and for a = b = 3 the result is 3 + 1 = 4.
  const double high = std::max(a, b);
  const double low = std::min(a, b);
  return RoundedSum(high, Log2(RoundedSum(1, Exp2(Difference(low, high)))));
}

Left Everything(Shape shape) {
  // everything keeps its default of true, which tells callers to use the plain figures and draws.
  Left left;
  left.pool = PoolSize(shape);
  left.entropy_bits = EntropyBits(shape);
  left.min_entropy_bits = MinEntropyBits(shape);
  left.drawn_share = 1;
  left.pool_share = 1;
  return left;
}

std::string Percent(double share) {
  char text[32];
  // Two significant digits in general format: a share of 0.00032 prints as "0.032%".
  const auto end = std::to_chars(text, text + sizeof text, share * 100,
                                 std::chars_format::general, 2)
                       .ptr;
  return std::string(text, end) + "%";
}

std::string Without(Shape shape) {
  return "words of " + internal::LettersAndDigits(shape) +
         " without the excluded strings";
}

base::Error NothingLeft(const std::string& what, Shape shape) {
  return base::Error("cannot " + what + " " + Without(shape) +
                     ": every such word contains one");
}

base::Error LittleLeft(const std::string& what, Shape shape,
                       const std::string& left) {
  return base::Error("cannot " + what + " " + Without(shape) + ": only " +
                     left + " left, less than the " +
                     Percent(internal::kLeastShare) +
                     " that drawing again needs");
}

}  // namespace

namespace internal {

ExclusionList::ExclusionList(std::span<const std::string_view> strings)
    : automaton_(strings, WordCharacters()) {}

ExclusionList::~ExclusionList() {
  // Nodes are freed only here, so a reader in LeftOf never meets a freed node while the list
  // lives.
  const Node* node = counted_.load(std::memory_order_acquire);
  while (node != nullptr) {
    const Node* next = node->next;
    delete node;
    node = next;
  }
}

Left ExclusionList::LeftOf(Shape shape) const {
  // Lookup is by the normalized shape, so shapes that read alike hit one node.
  shape = Normal(shape);
  // The acquire load pairs with the release of the CAS below, so a node seen here has its shape
  // and figures complete.
  const Node* head = counted_.load(std::memory_order_acquire);
  for (const Node* node = head; node != nullptr; node = node->next) {
    if (node->shape.letters == shape.letters &&
        node->shape.digits == shape.digits) {
      return node->left;
    }
  }
  // A miss is counted without a lock; two threads may both count the same shape, and both results
  // are equal.
  const Left left = Count(shape);
  // nodes_ counts attempts to add, so at most kCachedShapes nodes are ever made. Later shapes are
  // counted on every call.
  if (nodes_.fetch_add(1, std::memory_order_relaxed) < kCachedShapes) {
    auto* node = new Node{shape, left, head};
    // On failure the CAS writes the current head into node->next, so the loop retries with the
    // node linked to the newest chain.
    while (!counted_.compare_exchange_weak(node->next, node,
                                           std::memory_order_release,
                                           std::memory_order_acquire)) {
    }
  }
  return left;
}

Left ExclusionList::Count(Shape shape) const {
  // The shape is normalized, so digits is never negative here.
  const auto digits = static_cast<std::uint64_t>(shape.digits);
  // log2 of 10^digits, the number of digit strings.
  const double digit_bits =
      RoundedProduct(static_cast<double>(digits), kLog2Ten);
  Left left;
  left.everything = false;
  if (shape.letters == 0) {
    // With no letters, the automaton counts only the digit strings of that length that hold no
    // excluded string.
    const Tally tally = automaton_.Count({}, kDigits, digits);
    if (tally.all) return Everything(shape);
    left.pool = tally.exact;
    // With nothing left, the figures stay 0 and everything stays false, which callers read as a
    // refusal.
    if (left.pool == 0) return left;
    // Every word alike, the coin deciding nothing.
    left.entropy_bits = BitsOf(tally);
    left.min_entropy_bits = left.entropy_bits;
    // drawn_share is the count left over 10^digits. For 4 digits with only "9999" left, that is
    // 2^(0 - 13.29), about 0.0001, shown as 0.01%.
    left.drawn_share = Exp2(Difference(left.entropy_bits, digit_bits));
    left.pool_share = left.drawn_share;
    return left;
  }
  // Each side of the coin: the bits of its words, and of those left.
  struct Side {
    Tally tally;
    std::uint64_t runs;
    double bits;
    double bits_left;
  };
  Side sides[2];
  for (const bool vowel_first : {false, true}) {
    const auto run = LetterRun(shape.letters, vowel_first);
    Side& side = sides[vowel_first ? 1 : 0];
    // The tally covers every word on this side whose letter run is followed by the digits.
    side.tally = automaton_.Count(run, kDigits, digits);
    side.runs = RunsOf(run);
    // bits is log2 of all words on this side, runs times 10^digits.
    side.bits = RoundedSum(Log2(static_cast<double>(side.runs)), digit_bits);
    // An untouched side keeps its full bits, because its tally has no exact count to take.
    side.bits_left = side.tally.all ? side.bits : BitsOf(side.tally);
  }
  if (sides[0].tally.all && sides[1].tally.all) return Everything(shape);
  const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  // The sum saturates: at {6, 1000} the pool is reported as the largest std::uint64_t.
  left.pool = sides[0].tally.exact > most - sides[1].tally.exact
                  ? most
                  : sides[0].tally.exact + sides[1].tally.exact;
  if (left.pool == 0) return left;
  // log2 of the whole pool over both sides, used for pool_share.
  const double all_bits = RoundedSum(
      Log2(static_cast<double>(sides[0].runs + sides[1].runs)), digit_bits);
  // Word takes each side with chance one half and then a word of it alike:
  // the words left of a side are its share f of them, the side is taken
  // with chance f / (f_consonant + f_vowel), and its words are alike.
  double log2_share_sum = 0;   // log2 of the sum of both sides' shares f
  double words_left_bits = 0;  // log2 of the words left
  // With one side empty, Word keeps only words of the other side, and each kept word is equally
  // likely. Entropy and min-entropy are then both log2 of that side's words left.
  if (sides[0].tally.exact == 0 || sides[1].tally.exact == 0) {
    const Side& only = sides[sides[0].tally.exact == 0 ? 1 : 0];
    left.entropy_bits = only.bits_left;
    left.min_entropy_bits = only.bits_left;
    log2_share_sum = Difference(only.bits_left, only.bits);
    words_left_bits = only.bits_left;
  } else {
    const double share_bits[2] = {
        Difference(sides[0].bits_left, sides[0].bits),
        Difference(sides[1].bits_left, sides[1].bits)};
    // log2(f_consonant + f_vowel), with each f the side's words left over its words.
    log2_share_sum = Log2Sum(share_bits[0], share_bits[1]);
    // The likeliest word is one of the side with fewer words; the entropy
    // adds to that the other side's chance times the bits it has more, so
    // that it is never below the min-entropy.
    const int few = sides[0].bits <= sides[1].bits ? 0 : 1;
    const int many = 1 - few;
    // A word of side s comes with chance 2^-bits_s / (f_0 + f_1). The likeliest word is on the
    // side with the smaller bits, so the min-entropy is log2(f_0 + f_1) + bits_few.
    left.min_entropy_bits = RoundedSum(log2_share_sum, sides[few].bits);
    // The chance that the kept word comes from the larger side is f_many / (f_0 + f_1).
    const double chance_many =
        Exp2(Difference(share_bits[many], log2_share_sum));
    left.entropy_bits = RoundedSum(
        left.min_entropy_bits,
        RoundedProduct(chance_many,
                       Difference(sides[many].bits, sides[few].bits)));
    words_left_bits = Log2Sum(sides[0].bits_left, sides[1].bits_left);
  }
  // Word takes each side with chance one half, so one draw is kept with chance (f_0 + f_1) / 2.
  left.drawn_share = Exp2(Difference(log2_share_sum, 1));
  // pool_share is the words left over all words of both sides; it is independent of how Word picks
  // a side.
  left.pool_share = Exp2(Difference(words_left_bits, all_bits));
  return left;
}

base::Error CheckDrawable(Shape shape, const Exclusions& exclusions,
                          std::uint64_t n) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  // Asking for no words, or having no list, refuses nothing.
  if (n == 0 || list == nullptr) return base::Error();
  const Left left = list->LeftOf(shape);
  if (left.everything) return base::Error();
  if (left.pool == 0) return NothingLeft("make", shape);
  // Below kLeastShare, each kept word would take more than 1 / kLeastShare draws on average.
  if (left.drawn_share < kLeastShare) {
    return LittleLeft("make", shape,
                      Percent(left.drawn_share) + " of the words drawn are");
  }
  return base::Error();
}

std::string MakeWordWithout(Shape shape, const Exclusions& exclusions,
                            Drawer draw) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  // Every attempt takes exactly MakeWord's draws, so the words returned are the plain words in
  // order, with excluded ones skipped.
  std::string word = MakeWord(shape.letters, shape.digits, draw);
  if (list == nullptr) return word;
  while (list->Contains(word)) {
    word = MakeWord(shape.letters, shape.digits, draw);
  }
  return word;
}

base::Error MakeUniqueWordsWithout(Shape shape, const Exclusions& exclusions,
                                   std::uint64_t n, Drawer draw,
                                   std::vector<std::string>* words) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  // These cases return exactly the plain distinct words.
  if (list == nullptr || n == 0) {
    return MakeUniqueWords(shape, n, draw, words);
  }
  const Left left = list->LeftOf(shape);
  if (left.everything) return MakeUniqueWords(shape, n, draw, words);
  if (left.pool == 0) return NothingLeft("make", shape);
  // Asking for more distinct words than are left could never finish, so it is refused with both
  // pool counts.
  if (n > left.pool) {
    return base::Error("cannot make " + std::to_string(n) +
                       " distinct words of " + LettersAndDigits(shape) +
                       ": the pool holds " + std::to_string(PoolSize(shape)) +
                       ", of which " + std::to_string(left.pool) +
                       " contain no excluded string");
  }
  // Distinct words are drawn over the pool rather than by Word's coin, so pool_share is the share
  // that matters here.
  if (left.pool_share < kLeastShare) {
    return LittleLeft("make distinct", shape,
                      Percent(left.pool_share) + " of the pool is");
  }
  // Each word alike from the whole pool: a letter run by one draw over
  // the runs of both sides, consonant-first ones first, then each digit.
  const auto consonant_first = LetterRun(shape.letters, false);
  const auto vowel_first = LetterRun(shape.letters, true);
  const std::uint64_t consonant_runs = RunsOf(consonant_first);
  // One index over the runs of both sides makes each word of the pool equally likely. Word, by
  // contrast, first picks a side with even chance. With no letters, the index is unused.
  const std::uint64_t runs =
      consonant_first.empty() ? 1 : consonant_runs + RunsOf(vowel_first);
  const std::size_t letters = consonant_first.size();
  const std::size_t digits =
      CheckedSize(static_cast<std::uint64_t>(std::max(shape.digits, 0)));
  std::vector<std::string> batch;
  // Both sizes are checked before any allocation, so an impossible request fails as std::bad_alloc
  // instead of overflowing.
  if (n > batch.max_size() || digits > std::string().max_size() - letters) {
    throw std::bad_alloc();
  }
  // batch never grows past n, so it never reallocates. This keeps the views in seen pointing at
  // live characters.
  batch.reserve(static_cast<std::size_t>(n));
  std::unordered_set<std::string_view> seen;
  seen.reserve(static_cast<std::size_t>(n));
  while (batch.size() < n) {
    std::string word(letters + digits, '\0');
    if (letters > 0) {
      std::uint64_t r = draw(runs);
      auto run = consonant_first;
      // Indexes below consonant_runs pick a consonant-first run; the rest are rebased into the
      // vowel-first runs.
      if (r >= consonant_runs) {
        run = vowel_first;
        r -= consonant_runs;
      }
      // r is read as a mixed-radix number with the last letter least significant. For alphabet
      // sizes {3, 2} and r = 5, the last letter takes index 1, r becomes 2, and the first letter
      // takes index 2.
      for (std::size_t at = letters; at > 0; --at) {
        const std::string_view alfabet = run[at - 1];
        word[at - 1] = alfabet[static_cast<std::size_t>(r % alfabet.size())];
        r /= alfabet.size();
      }
    }
    for (std::size_t at = letters; at < word.size(); ++at) {
      word[at] = kDigits[static_cast<std::size_t>(draw(kDigits.size()))];
    }
    // An excluded word is dropped before the uniqueness check, so it never enters seen.
    if (list->Contains(word)) continue;
    batch.push_back(std::move(word));
    // A repeat is taken back out, so every word is first drawn evenly over the words left.
    if (!seen.insert(batch.back()).second) batch.pop_back();
  }
  *words = std::move(batch);
  return base::Error();
}

base::Error MakeExclusionsOfLines(std::span<const std::string_view> strings,
                                  std::span<const std::uint64_t> lines,
                                  Exclusions* exclusions) {
  return Make(
      strings,
      [lines](std::size_t i) {
        return "line " + std::to_string(i < lines.size() ? lines[i] : 0);
      },
      exclusions);
}

}  // namespace internal

base::Error MakeExclusions(std::span<const std::string_view> strings,
                           Exclusions* exclusions) {
  return Make(strings, AsString, exclusions);
}

base::Error MakeExclusions(std::span<const std::string> strings,
                           Exclusions* exclusions) {
  // Views over the caller's strings, which live through the call.
  const std::vector<std::string_view> views(strings.begin(), strings.end());
  return Make(views, AsString, exclusions);
}

std::uint64_t PoolSize(Shape shape, const Exclusions& exclusions) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  return list == nullptr ? PoolSize(shape) : list->LeftOf(shape).pool;
}

base::Error EntropyBits(Shape shape, const Exclusions& exclusions,
                        double* bits) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  if (list == nullptr) {
    *bits = EntropyBits(shape);
    return base::Error();
  }
  const Left left = list->LeftOf(shape);
  // With nothing left there is no entropy, so *bits is left untouched.
  if (left.pool == 0) return NothingLeft("count the entropy of", shape);
  *bits = left.entropy_bits;
  return base::Error();
}

base::Error MinEntropyBits(Shape shape, const Exclusions& exclusions,
                           double* bits) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  if (list == nullptr) {
    *bits = MinEntropyBits(shape);
    return base::Error();
  }
  const Left left = list->LeftOf(shape);
  if (left.pool == 0) return NothingLeft("count the min-entropy of", shape);
  *bits = left.min_entropy_bits;
  return base::Error();
}

base::Error PhraseWords(double bits, Shape shape, const Exclusions& exclusions,
                        std::uint64_t* count) {
  const ExclusionList* list = ExclusionList::Of(exclusions);
  if (list == nullptr) return PhraseWords(bits, shape, count);
  const Left left = list->LeftOf(shape);
  // With nothing left the min-entropy passed is 0, and the reason given names the empty pool
  // instead of a single word.
  return internal::CountPhraseWords(
      bits, left.pool == 0 ? 0 : left.min_entropy_bits, Without(shape),
      left.pool == 0 ? "every such word contains one"
                     : "only one such word is left, which holds no bits",
      count);
}

}  // namespace pronix
