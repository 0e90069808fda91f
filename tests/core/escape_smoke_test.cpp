#include <gtest/gtest.h>

#include "core/escape.h"

namespace zelvar {
namespace {

// Points whose every intermediate value is a small whole number: each
// operation is exact, so these pin the counting rule and the strict test.
TEST(EscapeCount, SmallExactPoints) {
  struct Case { int n; double cr, ci; int expected; };
  const Case cases[] = {
      {2, 3, 0, 0},  {2, 2, 0, 1},  {2, 1, 0, 2},          {2, 0, 2, 1},
      {2, 1, 1, 1},  {2, -2, 0, kNoEscape}, {2, 0, 0, kNoEscape},
      {3, 1, 0, 2},  {4, 1, 0, 2},  {6, 1, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapeCount(c.n, c.cr, c.ci, 511), c.expected) << "n=" << c.n << " C=" << c.cr << "+" << c.ci << "i";
  }
}

}  // namespace
}  // namespace zelvar
