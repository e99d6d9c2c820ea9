// The tests' model of a list's figures: every word of a small shape, with
// the chance Word gives it, those a list leaves, and their figures counted
// one word at a time; the lists the model is held to.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pronix/exclusions.hpp"
#include "pronix/private.hpp"
#include "pronix/pronix.hpp"

namespace pronix::testing_exclusions {

inline Exclusions Of(const std::vector<std::string_view>& strings) {
  Exclusions list;
  const base::Error error = MakeExclusions(strings, &list);
  EXPECT_TRUE(error.ok()) << error.message();
  return list;
}

inline bool HoldsOne(std::string_view word,
                     const std::vector<std::string_view>& of) {
  return std::any_of(of.begin(), of.end(), [&](std::string_view s) {
    return word.find(s) != std::string_view::npos;
  });
}

// The model: every word of the shape with the chance Word gives it, those
// left by the strings, and their figures counted one word at a time.
struct Model {
  std::uint64_t pool = 0;
  double entropy = 0;
  double min_entropy = 0;
  double drawn_share = 0;                 // the chance that Word's word is left
  std::map<std::string, double> chances;  // of the words left, summing to 1
};

inline Model Enumerate(Shape shape,
                       const std::vector<std::string_view>& strings,
                       bool with_words = false) {
  const int digits = std::max(shape.digits, 0);
  Model model;
  // Each side's words and those left; without letters both sides give
  // the same words, so that one side stands for both.
  std::uint64_t words[2] = {0, 0}, left[2] = {0, 0};
  std::vector<std::string> left_words[2];
  const int sides = internal::LetterRun(shape.letters, false).empty() ? 1 : 2;
  for (int side = 0; side < sides; ++side) {
    const auto run = internal::LetterRun(shape.letters, side == 1);
    std::vector<std::string_view> alphabets(run.begin(), run.end());
    alphabets.insert(alphabets.end(), static_cast<std::size_t>(digits),
                     internal::kDigits);
    std::string word(alphabets.size(), '\0');
    auto fill = [&](auto& self, std::size_t at) -> void {
      if (at == alphabets.size()) {
        ++words[side];
        if (!HoldsOne(word, strings)) {
          ++left[side];
          if (with_words) left_words[side].push_back(word);
        }
        return;
      }
      for (const char c : alphabets[at]) {
        word[at] = c;
        self(self, at + 1);
      }
    };
    fill(fill, 0);
  }
  // Word's chance of each word: a side with chance 1 / sides, then its
  // words alike.
  double chance[2] = {0, 0};
  double likeliest = 0;
  for (int side = 0; side < sides; ++side) {
    model.pool += left[side];
    chance[side] = 1 / (sides * static_cast<double>(words[side]));
    model.drawn_share += static_cast<double>(left[side]) * chance[side];
    if (left[side] > 0) likeliest = std::max(likeliest, chance[side]);
  }
  for (int side = 0; side < sides; ++side) {
    const double p = chance[side] / model.drawn_share;
    model.entropy -= static_cast<double>(left[side]) * p * std::log2(p);
    for (const std::string& w : left_words[side]) model.chances[w] = p;
  }
  if (model.pool > 0) {
    model.min_entropy = -std::log2(likeliest / model.drawn_share);
  }
  return model;
}

inline const std::vector<std::string_view> kLists[] = {
    {"69"},
    {"a"},
    {"x", "0"},
    {"ka", "ob9", "y"},
    {"99", "00", "5"},
    {"z1", "bab", "e7", "ix"},
    {"bo", "ob", "boy", "yo", "8", "88"},
    {"ba", "be", "bi", "bo", "by", "ab", "eb", "ib", "ob", "yb"},
    {"a", "e", "i", "o", "y"},                      // every word with letters
    {"0", "1", "2", "3", "4", "5", "6", "7", "8"},  // digits all nines
};

// Each list's figures in each shape against the model's.
inline void ExpectFiguresOfTheModel(std::span<const Shape> shapes) {
  for (const auto& strings : kLists) {
    const Exclusions list = Of(strings);
    for (const Shape shape : shapes) {
      const Model model = Enumerate(shape, strings);
      SCOPED_TRACE(testing::Message() << strings.front() << "... in "
                                      << shape.letters << " " << shape.digits);
      EXPECT_EQ(PoolSize(shape, list), model.pool);
      double entropy = -1, min_entropy = -1;
      const base::Error e = EntropyBits(shape, list, &entropy);
      const base::Error m = MinEntropyBits(shape, list, &min_entropy);
      std::uint64_t count = 0;
      const base::Error p = PhraseWords(64, shape, list, &count);
      if (model.pool == 0) {
        EXPECT_FALSE(e.ok());
        EXPECT_FALSE(m.ok());
        EXPECT_FALSE(p.ok());
        continue;
      }
      ASSERT_TRUE(e.ok()) << e.message();
      ASSERT_TRUE(m.ok()) << m.message();
      EXPECT_NEAR(entropy, model.entropy, 1e-9);
      EXPECT_NEAR(min_entropy, model.min_entropy, 1e-9);
      EXPECT_LE(min_entropy, entropy);
      if (model.pool == 1) {
        EXPECT_EQ(min_entropy, 0);
        EXPECT_EQ(entropy, 0);
        EXPECT_FALSE(p.ok());
      } else {
        ASSERT_TRUE(p.ok()) << p.message();
        EXPECT_EQ(count, static_cast<std::uint64_t>(
                             std::ceil(64 / model.min_entropy)));
      }
      EXPECT_NEAR(internal::ExclusionList::Of(list)->LeftOf(shape).drawn_share,
                  model.drawn_share, 1e-12);
    }
  }
}

}  // namespace pronix::testing_exclusions
