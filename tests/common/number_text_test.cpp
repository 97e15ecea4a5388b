/*
 * Compares PutDecimal with snprintf for the same value, width and padding, and PutHex with fixed
 * strings. Both write from the start of the caller's buffer and return the end of what they wrote,
 * so the text is the range between.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace quill {
namespace {

// Spelled out as printf spells them, which the program no longer calls.
TEST(NumberText, DecimalsAsPrintfWritesThem) {
  struct Case {
    long long value;
    int width;
    bool zeros;
  };
  // 12345 is wider than its field and stays whole; -5 padded with zeros keeps its sign first, as
  // -005; LLONG_MIN has no positive counterpart in a long long.
  const Case cases[] = {{0, 4, false},  {7, 4, false}, {1234, 4, false},      {12345, 4, false},
                        {-5, 4, false}, {-5, 4, true}, {5, 2, true},          {100, 3, false},
                        {0, 0, false},  {42, 1, true}, {LLONG_MIN, 0, false}, {LLONG_MAX, 3, true}};
  for (const Case& c : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, c.zeros ? "%0*lld" : "%*lld", c.width, c.value);
    char text[64];
    char* end = PutDecimal(text, c.value, c.width, c.zeros);
    EXPECT_EQ(std::string(text, end), expected) << c.value << " in " << c.width;
  }
}

TEST(NumberText, HexKeepsTheLowDigitsInUpperCase) {
  char text[32];
  EXPECT_EQ(std::string(text, PutHex(text, 0x1A2B3C4D5E6F7081ULL, 16)), "1A2B3C4D5E6F7081");
  EXPECT_EQ(std::string(text, PutHex(text, 0xABCULL, 8)), "00000ABC");
  // Nine digits into eight: the leading 1 is dropped.
  EXPECT_EQ(std::string(text, PutHex(text, 0x123456789ULL, 8)), "23456789");
}

}  // namespace
}  // namespace quill
