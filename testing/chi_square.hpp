// Pearson's chi-square test of counts against a uniform distribution, for
// tests of random draws. The tests fix their seeds, so a test passes or
// fails the same way at every run.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace harness {

// The chi-square statistic of counts, each cell expected to hold the same
// share of their total.
inline double ChiSquare(const std::vector<long>& counts) {
  double total = 0;
  for (const long c : counts) total += static_cast<double>(c);
  const double expected = total / static_cast<double>(counts.size());
  double sum = 0;
  for (const long c : counts) {
    const double off = static_cast<double>(c) - expected;
    sum += off * off / expected;
  }
  return sum;
}

// The point below which the chi-square statistic of a uniform draw into
// cells (two or more) stays with chance 0.999: a test at the 0.1% level
// (Wilson and Hilferty's approximation of the chi-square distribution).
inline double ChiSquareLimit(std::size_t cells) {
  const double df = static_cast<double>(cells - 1);
  const double a = 2 / (9 * df);
  const double z = 3.09;  // the normal distribution's 99.9% point
  return df * std::pow(1 - a + z * std::sqrt(a), 3);
}

}  // namespace harness
