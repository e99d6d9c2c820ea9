#include "pronix/string_automaton.hpp"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace pronix {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();

std::uint64_t SaturatingAdd(std::uint64_t a, std::uint64_t b) {
  return a > kMost - b ? kMost : a + b;
}

}  // namespace

StringAutomaton::StringAutomaton(std::span<const std::string_view> strings,
                                 std::string_view symbols)
    : symbols_(symbols.size()) {
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    symbol_[static_cast<unsigned char>(symbols[i])] =
        static_cast<std::uint8_t>(i);
  }
  // The trie of the strings, kNone where it has no edge.
  auto add_state = [this] {
    if (ends_.size() >= kNone) {
      throw std::length_error("pronix: too many strings to exclude");
    }
    next_.insert(next_.end(), symbols_, kNone);
    ends_.push_back(0);
    return static_cast<std::uint32_t>(ends_.size() - 1);
  };
  add_state();
  for (const std::string_view string : strings) {
    std::uint32_t state = 0;
    for (const char c : string) {
      std::uint32_t& next =
          next_[state * symbols_ + symbol_[static_cast<unsigned char>(c)]];
      if (next == kNone) {
        const std::uint32_t added = add_state();
        // add_state may have moved next_.
        next_[state * symbols_ + symbol_[static_cast<unsigned char>(c)]] =
            added;
        state = added;
      } else {
        state = next;
      }
    }
    ends_[state] = 1;
  }
  // Breadth first, each state's missing edges are those of its longest
  // proper suffix that is a state (its failure), which comes earlier; a
  // string ends at a state where one ends at its failure.
  std::vector<std::uint32_t> failure(ends_.size(), 0);
  std::vector<std::uint32_t> queue;
  queue.reserve(ends_.size());
  for (std::size_t s = 0; s < symbols_; ++s) {
    std::uint32_t& child = next_[s];
    if (child == kNone) {
      child = 0;
    } else {
      queue.push_back(child);
    }
  }
  for (std::size_t at = 0; at < queue.size(); ++at) {
    const std::uint32_t state = queue[at];
    const std::uint32_t fail = failure[state];
    ends_[state] = ends_[state] | ends_[fail];
    for (std::size_t s = 0; s < symbols_; ++s) {
      std::uint32_t& child = next_[state * symbols_ + s];
      const std::uint32_t by_failure = next_[fail * symbols_ + s];
      if (child == kNone) {
        child = by_failure;
      } else {
        failure[child] = by_failure;
        queue.push_back(child);
      }
    }
  }
}

bool StringAutomaton::Contains(std::string_view text) const {
  std::uint32_t state = 0;
  for (const char c : text) {
    state = Next(state, c);
    if (ends_[state] != 0) return true;
  }
  return false;
}

Tally StringAutomaton::Count(std::span<const std::string_view> head,
                             std::string_view tail,
                             std::uint64_t tail_count) const {
  // The texts so far that hold no string, by the state they end in: each
  // count exactly (saturating) and scaled by 2^-exponent, the states that
  // have a count listed in `live`.
  struct Cell {
    std::uint64_t exact = 0;
    std::uint64_t scaled = 0;
  };
  std::vector<Cell> cells(ends_.size()), next_cells(ends_.size());
  constexpr std::uint64_t kNever = kMost;
  std::vector<std::uint64_t> stamp(ends_.size(), kNever);
  std::vector<std::uint8_t> is_live(ends_.size(), 0);
  std::vector<std::uint32_t> live = {0}, next_live;
  cells[0] = {1, 1};
  is_live[0] = 1;
  Tally tally;
  std::uint64_t total = 1;  // of the scaled counts
  const std::uint64_t places = head.size() + tail_count;
  for (std::uint64_t at = 0; at < places; ++at) {
    const bool in_head = at < head.size();
    const std::string_view alphabet =
        in_head ? head[static_cast<std::size_t>(at)] : tail;
    // Every scaled count is part of total, and each goes to at most
    // alphabet.size() states: total then bounds the next total too.
    const std::uint64_t limit = kMost / alphabet.size();
    if (total > limit) {
      const int shift = static_cast<int>(std::bit_width(total)) -
                        static_cast<int>(std::bit_width(limit)) + 1;
      for (const std::uint32_t state : live) cells[state].scaled >>= shift;
      tally.exponent += shift;
    }
    bool lost = false;
    bool same = true;  // every state reached was live before
    next_live.clear();
    for (const std::uint32_t state : live) {
      const Cell cell = cells[state];
      for (const char c : alphabet) {
        const std::uint32_t next = Next(state, c);
        if (ends_[next] != 0) {
          lost = true;
          continue;
        }
        Cell& to = next_cells[next];
        if (stamp[next] != at) {
          stamp[next] = at;
          to = Cell{};
          next_live.push_back(next);
          same = same && is_live[next] != 0;
        }
        to.exact = SaturatingAdd(to.exact, cell.exact);
        to.scaled += cell.scaled;
      }
    }
    tally.all = tally.all && !lost;
    for (const std::uint32_t state : live) is_live[state] = 0;
    for (const std::uint32_t state : next_live) is_live[state] = 1;
    total = 0;
    for (const std::uint32_t state : next_live) {
      total += next_cells[state].scaled;
    }
    cells.swap(next_cells);
    const bool steady =
        !in_head && !lost && same && next_live.size() == live.size();
    live.swap(next_live);
    if (steady) {
      // From here on each place multiplies every count by tail.size().
      const std::uint64_t rest = places - at - 1;
      tally.steady = rest;
      for (const std::uint32_t state : live) {
        Cell& cell = cells[state];
        for (std::uint64_t i = 0;
             i < rest && tail.size() > 1 && cell.exact != kMost; ++i) {
          cell.exact = cell.exact > kMost / tail.size()
                           ? kMost
                           : cell.exact * tail.size();
        }
      }
      break;
    }
  }
  for (const std::uint32_t state : live) {
    tally.exact = SaturatingAdd(tally.exact, cells[state].exact);
  }
  tally.scaled = total;
  return tally;
}

}  // namespace pronix
