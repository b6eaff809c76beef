// libFuzzer target for the key translation table: any 36 codes learnt, in
// prompt order, go into the key settings and make a table sorted by code in
// which each learnt code stands beside the key of its prompt, every pair
// once; the binary search finds every code of the table at a place that
// holds it, beside the key of one of the prompts that learnt it, and finds
// no code that is not in the table.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/fuzz/fuzz_commun.h"
#include "workbench/parametrage.h"
#include "workbench/tableau_touches.h"

namespace {

constexpr char kCible[] = "key translation table";

using Codes = std::array<uint16_t, 36>;

std::string Texte(const Codes& codes) {
  std::string t;
  for (uint16_t c : codes) t += std::to_string(c) + " ";
  return t;
}

// The internal code of the key each prompt learns, in prompt order: the
// digits 1 to 9 and 0, plus, backspace, Tab, the four arrows, delete, slash,
// X (exclude), the n-tuple and highlight keys, then the keypad's digits 0 to
// 9, plus, minus, slash and delete.
constexpr Codes kToucheDeChaqueInvite = {49, 50, 51, 52, 53, 54,  55,  56,  57,  48,  107, 8,
                                         9,  37, 38, 39, 40, 46,  191, 109, 186, 148, 48,  49,
                                         50, 51, 52, 53, 54, 55,  56,  57,  107, 109, 191, 46};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const Codes& cles = kToucheDeChaqueInvite;
  // Two bytes a code: first the 36 codes learnt (0 past the input's end),
  // then codes looked up.
  auto code = [&](std::size_t i) {
    return uint16_t(2 * i + 1 < size ? data[2 * i] | data[2 * i + 1] << 8 : 0);
  };
  Codes appris;
  for (std::size_t i = 0; i < 36; ++i) appris[i] = code(i);
  PrendreTouchesApprises(appris, 36);
  touches::CreerTabloTouches();
  const std::string detail = Texte(appris);

  EXIGER(std::is_sorted(TableLocaleTouches.begin(), TableLocaleTouches.end()), "the table is not sorted", detail);
  std::vector<std::pair<uint16_t, uint16_t>> attendues, trouvees;
  for (std::size_t i = 0; i < 36; ++i) {
    attendues.emplace_back(appris[i], cles[i]);
    trouvees.emplace_back(TableLocaleTouches[i], TableInternTouches[i]);
  }
  std::sort(attendues.begin(), attendues.end());
  std::sort(trouvees.begin(), trouvees.end());
  EXIGER(trouvees == attendues, "the table does not hold each learnt code beside its key once", detail);

  std::vector<uint16_t> cherches(appris.begin(), appris.end());
  for (uint16_t c : appris) cherches.push_back(uint16_t(c - 1)), cherches.push_back(uint16_t(c + 1));
  for (std::size_t i = 36; 2 * i + 1 < size; ++i) cherches.push_back(code(i));
  for (uint16_t c : cherches) {
    const int32_t at = touches::dichotoWord(TableLocaleTouches, c);
    const bool appartient = std::find(appris.begin(), appris.end(), c) != appris.end();
    if (!appartient) {
      EXIGER(at == -1, "a code not learnt is found", std::to_string(c) + " in " + detail);
      continue;
    }
    EXIGER(at >= 0 && at < 36, "a code learnt is not found", std::to_string(c) + " in " + detail);
    EXIGER(TableLocaleTouches[size_t(at)] == c, "the place found holds another code", std::to_string(c));
    bool sienne = false;
    for (std::size_t i = 0; i < 36; ++i)
      sienne = sienne || (appris[i] == c && cles[i] == TableInternTouches[size_t(at)]);
    EXIGER(sienne, "a code stands beside the key of a prompt that did not learn it", std::to_string(c));
  }
  return 0;
}
