// libFuzzer target for the integer value of a text, against a reading of its
// grammar written apart: blanks and tabs, a sign, a base prefix, the digits of
// that base and nothing after; decimal within 32 signed bits, another base
// any 32-bit pattern; at most 255 characters.

#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "platform/noms.h"
#include "platform/strtoint.h"
#include "tests/fuzz/fuzz_commun.h"

namespace {

constexpr char kCible[] = "integer value of a text";

int chiffre(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

bool reference(const std::string& t, int32_t& valeur) {
  if (t.size() > 255) return false;
  std::string s = t.substr(t.find_first_not_of(" \t") == std::string::npos ? t.size() : t.find_first_not_of(" \t"));
  bool moins = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    moins = s[0] == '-';
    s.erase(0, 1);
  }
  int base = 10;
  for (const auto& [prefixe, b] : {std::pair<const char*, int>{"0x", 16}, {"0X", 16}, {"$", 16}, {"x", 16},
                                   {"X", 16}, {"%", 2}, {"&", 8}}) {
    const std::string p = prefixe;
    if (s.compare(0, p.size(), p) == 0) {
      base = b;
      s.erase(0, p.size());
      break;
    }
  }
  if (s.empty()) return false;
  unsigned __int128 v = 0;
  for (char c : s) {
    if (chiffre(c) >= base) return false;
    v = v * unsigned(base) + unsigned(chiffre(c));
    if (v > 0xFFFFFFFFu) return false;  // more than 32 bits in any base
  }
  if (base == 10) {
    if (v > (moins ? 2147483648u : 2147483647u)) return false;
    valeur = int32_t(moins ? -int64_t(v) : int64_t(v));
    return true;
  }
  const uint32_t motif = uint32_t(v);
  valeur = int32_t(moins ? uint32_t(0u - motif) : motif);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string texte(reinterpret_cast<const char*>(data), size);
  int32_t attendu = 0, obtenu = 0;
  const bool ok = reference(texte, attendu);
  EXIGER(platform::TryStrToInt(texte, obtenu) == ok, ok ? "refused" : "accepted", texte);
  if (ok) EXIGER(obtenu == attendu, "another value", texte);
  // The error form: the same value, or the conversion error quoting the text.
  try {
    const int32_t v = platform::StrToInt(texte);
    EXIGER(ok && v == attendu, "StrToInt disagrees with TryStrToInt", texte);
  } catch (const platform::EConvertError& e) {
    EXIGER(!ok, "StrToInt refused a number", texte);
    bool lisible = true;
    for (char c : texte) lisible = lisible && c >= 32 && c < 127;
    // A text wider than a name is shown is quoted shortened in its middle.
    if (lisible && texte.size() <= platform::LargeurNomMaxi)
      EXIGER(std::string(e.what()).find(texte) != std::string::npos, "the error does not quote the text", texte);
    EXIGER(std::string(e.what()).size() < 4 * platform::LargeurNomMaxi + 64, "the error quotes a text too long to show",
           texte);
  }
  // A number written out reads back as itself.
  if (ok) EXIGER(platform::StrToInt(platform::IntToStr(obtenu)) == obtenu, "IntToStr does not read back", texte);
  return 0;
}
