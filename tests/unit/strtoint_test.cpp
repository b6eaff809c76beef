// The one way a text becomes a number: what is accepted, what is refused.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/strtoint.h"

namespace {

TEST(StrToInt, AcceptedTexts) {
  const std::pair<std::string, int32_t> cas[] = {
      {"0", 0},
      {"42", 42},
      {" \t42", 42},  // leading blanks and tabs
      {"+7", 7},
      {"-7", -7},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$FF", 255},
      {"$ff", 255},
      {"xA0", 160},
      {"X10", 16},
      {"0x10", 16},
      {"0X1f", 31},
      {"%101", 5},
      {"&17", 15},
      {"$FFFFFFFF", -1},  // another base: the 32-bit pattern
      {"-$10", -16},
      {"0009", 9},
      {std::string(254, '0') + "1", 1},  // 255 characters
  };
  for (const auto& c : cas) {
    int32_t v = 12345;
    EXPECT_TRUE(platform::TryStrToInt(c.first, v)) << c.first;
    EXPECT_EQ(v, c.second) << c.first;
    EXPECT_EQ(platform::StrToInt(c.first), c.second) << c.first;
  }
}

TEST(StrToInt, RefusedTextsAreConversionErrors) {
  const std::string cas[] = {
      "",          "   ",        "+",         "-",        "$",       "0x",     "%",
      "12 ",       "1 2",        "12a",       "a12",      "$G1",     "%102",   "&8",
      "2147483648", "-2147483649", "$100000000", "1e3",     "٣",       "\n1",
      std::string(255, '0') + "1",  // 256 characters
  };
  for (const auto& t : cas) {
    int32_t v = 12345;
    EXPECT_FALSE(platform::TryStrToInt(t, v)) << "\"" << t << "\"";
    EXPECT_EQ(v, 12345) << t;
    try {
      platform::StrToInt(t);
      ADD_FAILURE() << "no error for \"" << t << "\"";
    } catch (const platform::EConvertError& e) {
      // The message quotes the text and says it is no integer.
      EXPECT_NE(std::string(e.what()).find("n'est pas un entier valide"), std::string::npos);
    }
  }
}

}  // namespace
