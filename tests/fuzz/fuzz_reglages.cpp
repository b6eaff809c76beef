// libFuzzer target for the settings store: any reg.xml that parses is written
// back as a store that parses to the same file, and loading it with the range
// check then saving gives a store whose every number lies in its range.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/registry_xml.h"
#include "tests/fuzz/fuzz_commun.h"
#include "workbench/parametrage.h"
#include "workbench/plages.h"

namespace regxml = platform::regxml;

namespace {

constexpr char kCible[] = "settings store";

const std::vector<std::string> kCle = {"Software", "CarreluneLaz"};

}  // namespace

// GLib's slice allocator keeps freed blocks in caches of its own: every run
// would look like a leak and cost the fuzzer a scan of the whole heap.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("G_SLICE", "always-malloc", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string why;
  auto racine = regxml::Parse(std::string(reinterpret_cast<const char*>(data), size), why);
  if (!racine) return 0;

  // What another program wrote survives a rewrite unchanged: writing the
  // file read back from our own writing changes nothing.
  const std::string ecrit = regxml::Serialize(*racine);
  auto relu = regxml::Parse(ecrit, why);
  EXIGER(relu != nullptr, "the store written does not parse", why + "\n" + ecrit);
  const std::string reecrit = regxml::Serialize(*relu);
  EXIGER(reecrit == ecrit, "a rewrite changes the file", ecrit + "\n--- became ---\n" + reecrit);

  // The start: defaults, the stored numbers over them, the range check.
  parametrage::AffecterValeursParDefaut();
  if (regxml::Node* cle = regxml::FindKey(*racine, kCle))
    for (const parametrage::TPlage& p : parametrage::Plages())
      if (auto v = regxml::ReadInteger(*cle, p.nom)) *p.reglage = *v;
  parametrage::RamenerDansPlages();

  // The save, then the next start: every number in range, as written.
  regxml::Node* cle = regxml::FindKey(*racine, kCle, true);
  for (const parametrage::TPlage& p : parametrage::Plages()) {
    EXIGER(p.Contient(*p.reglage), "a number out of range after the check", p.nom);
    regxml::WriteInteger(*cle, p.nom, *p.reglage);
  }
  const std::string sauve = regxml::Serialize(*racine);
  auto suivant = regxml::Parse(sauve, why);
  EXIGER(suivant != nullptr, "the saved store does not parse", why + "\n" + sauve);
  regxml::Node* relue = regxml::FindKey(*suivant, kCle);
  EXIGER(relue != nullptr, "the saved store lost its settings key", sauve);
  for (const parametrage::TPlage& p : parametrage::Plages()) {
    const auto v = regxml::ReadInteger(*relue, p.nom);
    EXIGER(v.has_value() && *v == *p.reglage, "a saved number does not load back", p.nom + "\n" + sauve);
  }
  return 0;
}
