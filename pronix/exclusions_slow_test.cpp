// The model's figures for words of four to six letters: some 200,000
// words a shape, ten lists.
#include <gtest/gtest.h>

#include "pronix/exclusions_testing.hpp"
#include "pronix/pronix.hpp"

namespace pronix {
namespace {

using testing_exclusions::ExpectFiguresOfTheModel;

TEST(Exclusions, FiguresOfLongerWordsAreThoseCountedOneByOne) {
  const Shape shapes[] = {{4, 1}, {5, 0}, {6, 0}};
  ExpectFiguresOfTheModel(shapes);
}

}  // namespace
}  // namespace pronix
