/*
 * Reads a decimal, hexadecimal, binary or octal integer by walking the text one character at a
 * time into a 64-bit accumulator. Decimal is range-checked as a signed value, while other bases
 * keep the raw 32-bit pattern. StrToInt throws where TryStrToInt returns false.
 */
#include "platform/strtoint.h"

#include "platform/errors.h"
#include "platform/noms.h"

namespace platform {

bool TryStrToInt(const std::string& text, int32_t& value) {
  // Numbers are read from short strings only: a longer text is refused,
  // whatever it holds.
  if (text.size() > 255) return false;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  unsigned base = 10;
  if (i < n && text[i] == '$') {
    base = 16, ++i;
  } else if (i < n && (text[i] == 'x' || text[i] == 'X')) {
    base = 16, ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16, i += 2;
  } else if (i < n && text[i] == '%') {
    base = 2, ++i;
  } else if (i < n && text[i] == '&') {
    base = 8, ++i;
  }
  // Empty or all-blank text, or a sign or prefix with no digits after it, is refused.
  if (i == n) return false;
  uint64_t acc = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
    else return false;
    // Letters a to f pass the digit test, then fail here in decimal, binary or octal: "%102" stops
    // at '2'.
    if (d >= base) return false;
    acc = acc * base + d;
    // Checked after every digit, so acc stays below 2^32 before the next multiply and can never
    // overflow 64 bits.
    if (acc > 0xFFFFFFFFull) return false;
  }
  if (base == 10) {
    // The negative bound is one larger, so "-2147483648" gives INT32_MIN.
    if (negative ? acc > 2147483648ull : acc > 2147483647ull) return false;
    value = negative ? int32_t(-int64_t(acc)) : int32_t(acc);
  } else {
    // Another base gives the 32-bit pattern, negated as such when signed.
    uint32_t bits = uint32_t(acc);
    // "-$1" gives bits 0xFFFFFFFF, value -1, as "$FFFFFFFF" does.
    if (negative) bits = 0u - bits;
    value = int32_t(bits);
  }
  return true;
}

int32_t StrToInt(const std::string& text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v)) throw EConvertError("« " + NomAffiche(text) + " » n'est pas un entier valide");
  return v;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

}  // namespace platform
