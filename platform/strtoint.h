// The integer value of a text, read the one way every number field, colour
// text and cell digit is read in the program.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Leading blanks and tabs, an optional sign, an optional base prefix
// ("$", "x", "X", "0x", "0X" hexadecimal, "%" binary, "&" octal), the digits,
// nothing after. Decimal must fit a signed 32-bit value; another base may use
// all 32 bits. Anything else, and any text over 255 characters, throws
// EConvertError.
int32_t StrToInt(const std::string& text);

// The same, without the error: false when the text is not an integer.
bool TryStrToInt(const std::string& text, int32_t& value);

std::string IntToStr(int64_t value);

}  // namespace platform
