// The pool of a shape: how many words it has, and batches of distinct
// words drawn from it without replacement.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pronix/private.hpp"
#include "pronix/pronix.hpp"

namespace pronix {
namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Product(std::span<const std::string_view> run) {
  std::uint64_t words = 1;
  for (const std::string_view alfabet : run) words *= alfabet.size();
  return words;
}

// The words of a shape, numbered: the letter runs, consonant-first ones
// before vowel-first ones, each in the order of its letters' places in
// their alphabets, the first letter counting most; within a run, the
// digits as the number they spell. Without letters there is one run, the
// empty one.
class Pool {
 public:
  explicit Pool(Shape shape)
      : consonant_first_(internal::LetterRun(shape.letters, false)),
        vowel_first_(internal::LetterRun(shape.letters, true)),
        digits_(shape.digits > 0 ? static_cast<std::size_t>(shape.digits) : 0),
        consonant_runs_(Product(consonant_first_)),
        runs_(consonant_first_.empty()
                  ? 1
                  : consonant_runs_ + Product(vowel_first_)) {
    size_ = runs_;
    for (std::size_t i = 0; i < digits_; ++i) {
      if (size_ > kSaturated / 10) {
        size_ = kSaturated;
        break;
      }
      size_ *= 10;
      digit_words_ *= 10;
    }
  }

  std::size_t letters() const { return consonant_first_.size(); }
  std::size_t digits() const { return digits_; }
  std::uint64_t runs() const { return runs_; }
  // Saturated when past what 64 bits hold; never exactly kSaturated
  // otherwise, as that is odd and no multiple of 10.
  std::uint64_t size() const { return size_; }

  // Word number i, for a pool that is not saturated.
  std::string Nth(std::uint64_t i) const {
    std::string word(letters() + digits_, '\0');
    WriteRun(i / digit_words_, word);
    std::uint64_t number = i % digit_words_;
    for (std::size_t at = word.size(); at > letters(); --at) {
      word[at - 1] = internal::kDigits[static_cast<std::size_t>(number % 10)];
      number /= 10;
    }
    return word;
  }

  // Letter run r, with digits drawn one by one: every word of the pool
  // alike when r is uniform over runs().
  std::string WithDrawnDigits(std::uint64_t r, internal::Drawer draw) const {
    std::string word(letters() + digits_, '\0');
    WriteRun(r, word);
    for (std::size_t at = letters(); at < word.size(); ++at) {
      word[at] = internal::kDigits[static_cast<std::size_t>(
          draw(internal::kDigits.size()))];
    }
    return word;
  }

 private:
  void WriteRun(std::uint64_t r, std::string& word) const {
    std::span<const std::string_view> run = consonant_first_;
    if (r >= consonant_runs_) {
      run = vowel_first_;
      r -= consonant_runs_;
    }
    for (std::size_t at = run.size(); at > 0; --at) {
      const std::string_view alfabet = run[at - 1];
      word[at - 1] = alfabet[static_cast<std::size_t>(r % alfabet.size())];
      r /= alfabet.size();
    }
  }

  std::span<const std::string_view> consonant_first_, vowel_first_;
  std::size_t digits_;
  std::uint64_t consonant_runs_, runs_;
  std::uint64_t size_ = 0;
  std::uint64_t digit_words_ = 1;
};

// The first n steps of a Fisher-Yates shuffle of the pool's numbers, which
// leave n of them, each subset and order alike: step i swaps place i with
// a place drawn from i to the end, with bound size - i, and gives the
// number that lands in place i. For a small part of the pool, only the
// places that a step has moved are stored, so that memory goes with n
// whatever the pool's size; for a large part, the whole list of numbers,
// which is quicker and takes no more memory there. Both give the same
// words from the same draws.
void Shuffled(const Pool& pool, std::uint64_t n, internal::Drawer draw,
              std::vector<std::string>& words) {
  if (pool.size() / 2 <= n) {
    // Each place holds the number there XOR the place, so that the zeroed
    // memory the system hands out reads as the numbers in order: no pass
    // over the list before the first draw, which for a pool of a hundred
    // million would be a second that no draw, and so no caller's engine,
    // could interrupt.
    struct Free {
      void operator()(std::uint64_t* p) const { std::free(p); }
    };
    const std::unique_ptr<std::uint64_t[], Free> places(
        static_cast<std::uint64_t*>(std::calloc(
            internal::CheckedSize(pool.size()), sizeof(std::uint64_t))));
    if (!places) throw std::bad_alloc();
    for (std::size_t i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(i + draw(pool.size() - i));
      const std::uint64_t chosen = places[j] ^ j;
      places[j] = places[i] ^ i ^ j;  // place i is never looked at again
      words.push_back(pool.Nth(chosen));
    }
    return;
  }
  std::unordered_map<std::uint64_t, std::uint64_t> moved;
  moved.reserve(static_cast<std::size_t>(n));
  auto at = [&moved](std::uint64_t place) {
    const auto found = moved.find(place);
    return found == moved.end() ? place : found->second;
  };
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::uint64_t j = i + draw(pool.size() - i);
    const std::uint64_t chosen = at(j);
    if (j != i) moved[j] = at(i);
    moved.erase(i);  // place i is never looked at again
    words.push_back(pool.Nth(chosen));
  }
}

// Words drawn alike from a pool past 64 bits, skipping repeats: with n
// far below the pool, as any n that fits in memory is, a repeat is rare.
// The words do not move, as there is room for all n from the start.
void Drawn(const Pool& pool, std::uint64_t n, internal::Drawer draw,
           std::vector<std::string>& words) {
  std::unordered_set<std::string_view> seen;
  seen.reserve(static_cast<std::size_t>(n));
  while (words.size() < n) {
    words.push_back(pool.WithDrawnDigits(draw(pool.runs()), draw));
    if (!seen.insert(words.back()).second) words.pop_back();
  }
}

}  // namespace

std::uint64_t PoolSize(Shape shape) { return Pool(shape).size(); }

namespace internal {

base::Error MakeUniqueWords(Shape shape, std::uint64_t n, Drawer draw,
                            std::vector<std::string>* words) {
  const Pool pool(shape);
  if (n > pool.size()) {
    return base::Error("cannot make " + std::to_string(n) +
                       " distinct words of " +
                       internal::LettersAndDigits(shape) + ": the pool holds " +
                       std::to_string(pool.size()));
  }
  std::vector<std::string> batch;
  if (n > batch.max_size()) throw std::bad_alloc();
  batch.reserve(static_cast<std::size_t>(n));
  if (pool.size() == kSaturated) {
    Drawn(pool, n, draw, batch);
  } else {
    Shuffled(pool, n, draw, batch);
  }
  *words = std::move(batch);
  return base::Error();
}

}  // namespace internal
}  // namespace pronix
