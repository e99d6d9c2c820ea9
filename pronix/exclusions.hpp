// The list behind pronix::Exclusions: the automaton of the strings that a
// word can hold, and what they leave of each shape, counted once a shape.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "pronix/pronix.hpp"
#include "pronix/string_automaton.hpp"

namespace pronix::internal {

// What a list leaves of a shape.
struct Left {
  // The list excludes no word of the shape.
  bool everything = true;
  // The words left, exactly, saturating at the largest std::uint64_t.
  std::uint64_t pool = 0;
  // The figures of Word's words left; for pool > 0 only.
  double entropy_bits = 0;
  double min_entropy_bits = 0;
  // The chance that a word Word draws is left, and the share of the pool
  // left: in [0, 1], 0 for pool = 0.
  double drawn_share = 0;
  double pool_share = 0;
};

// The least share of words left that those who draw again take: below, a
// word would take more than 1,000 draws on average.
inline constexpr double kLeastShare = 0.001;

class ExclusionList {
 public:
  // The list of strings already checked, each non-empty, of lowercase
  // letters and digits.
  explicit ExclusionList(std::span<const std::string_view> strings);
  ~ExclusionList();
  ExclusionList(const ExclusionList&) = delete;
  ExclusionList& operator=(const ExclusionList&) = delete;

  // The list of exclusions, or nullptr for the empty one.
  static const ExclusionList* Of(const Exclusions& exclusions) {
    return exclusions.list_.get();
  }
  static void Set(std::shared_ptr<const ExclusionList> list,
                  Exclusions* exclusions) {
    exclusions->list_ = std::move(list);
  }

  // Whether a word of some shape holds one of the strings.
  bool Contains(std::string_view word) const {
    return automaton_.Contains(word);
  }

  // What the list leaves of the shape, counted at the first call for it
  // and kept (for the first kCachedShapes shapes asked of a list).
  Left LeftOf(Shape shape) const;

  // The automaton's states, for tests.
  std::size_t states() const { return automaton_.states(); }

  static constexpr int kCachedShapes = 64;

 private:
  Left Count(Shape shape) const;

  StringAutomaton automaton_;
  // The shapes counted so far, newest first: nodes are added, never
  // changed, and freed with the list, so that readers take no lock.
  struct Node {
    Shape shape;
    Left left;
    const Node* next;
  };
  mutable std::atomic<const Node*> counted_{nullptr};
  mutable std::atomic<int> nodes_{0};
};

}  // namespace pronix::internal
