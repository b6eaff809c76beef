// libFuzzer target for the settings store, through the program's own uses of
// it: the input is the user's reg.xml, and the start reads it (first run, or
// loading with the range check), the settings are saved, and the next start
// loads them back. Whatever the file, every number is in its range after a
// start, what was saved loads back unchanged and without a word, and any
// store that parses is written back as a store that parses to the same file.
// The key translation table built from the keys loaded is sorted, and the
// same after the reload.

#include <glib.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/registry_xml.h"
#include "tests/fuzz/fuzz_commun.h"
#include "workbench/parametrage.h"
#include "workbench/reglages.h"
#include "workbench/tableau.h"

namespace regxml = platform::regxml;
using namespace parametrage;

// The main window's last problem folder and recent files, which the store
// keeps with the settings; the window itself is not linked in.
std::string CheminProblemes;
std::array<std::string, 6> MRU;

namespace {

constexpr char kCible[] = "settings store";

std::filesystem::path Dossier;  // the store's folder, in memory (tmpfs)

// Every setting of the table as text, in the table's order.
std::vector<std::string> Valeurs() {
  std::vector<std::string> v;
  for (const TReglage& r : TableDesReglages()) {
    if (const auto* i = std::get_if<TPlage>(&r.valeur)) v.push_back(std::to_string(*i->reglage));
    else if (const auto* b = std::get_if<TBooleen>(&r.valeur)) v.push_back(*b->reglage ? "vrai" : "faux");
    else if (const auto* k = std::get_if<TTouche>(&r.valeur)) v.push_back(std::to_string(*k->reglage));
    else v.push_back(*std::get<TTexte>(r.valeur).reglage);
  }
  return v;
}

// A start as the main window makes it, on one reading of the file: the
// defaults, then the first run's writing or the loading with the range check.
std::vector<std::string> Demarrer(bool& premiere, bool& abime) {
  AffecterValeursParDefaut();
  CheminProblemes.clear();
  MRU.fill("");
  platform::TRegistry reg;
  abime = reg.Damage().has_value();
  premiere = EcrirePremiereFois(reg);
  return premiere ? std::vector<std::string>() : LireReglages(reg);
}

// The key translation table the main window builds after a start.
std::pair<std::array<uint16_t, 36>, std::array<uint16_t, 36>> TableDesTouches() {
  TForm1::CreerTabloTouches();
  EXIGER(std::is_sorted(TableLocaleTouches.begin(), TableLocaleTouches.end()),
         "the key translation table is not sorted", "");
  return {TableLocaleTouches, TableInternTouches};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // GLib's slice allocator keeps freed blocks in caches of its own: every run
  // would look like a leak and cost the fuzzer a scan of the whole heap.
  setenv("G_SLICE", "always-malloc", 1);
  char modele[] = "/dev/shm/fuzz_reglages.XXXXXX";
  if (!mkdtemp(modele)) std::abort();
  setenv("XDG_CONFIG_HOME", modele, 1);
  Dossier = std::filesystem::path(modele) / "carrelune";
  std::atexit([] { std::filesystem::remove_all(Dossier.parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string contenu(reinterpret_cast<const char*>(data), size);

  // What another program wrote survives a rewrite unchanged: writing the
  // file read back from our own writing changes nothing.
  std::string why;
  if (auto racine = regxml::Parse(contenu, why)) {
    const std::string ecrit = regxml::Serialize(*racine);
    auto relu = regxml::Parse(ecrit, why);
    EXIGER(relu != nullptr, "the store written does not parse", why + "\n" + ecrit);
    const std::string reecrit = regxml::Serialize(*relu);
    EXIGER(reecrit == ecrit, "a rewrite changes the file", ecrit + "\n--- became ---\n" + reecrit);
  }

  // The user's file, alone in its folder (a damaged one is set aside there).
  std::filesystem::remove_all(Dossier);
  std::filesystem::create_directories(Dossier);
  platform::WriteTextFile((Dossier / "reg.xml").string(), contenu);

  bool premiere = false, abime = false;
  Demarrer(premiere, abime);
  for (const TReglage& r : TableDesReglages())
    if (const auto* p = std::get_if<TPlage>(&r.valeur))
      EXIGER(p->Contient(*p->reglage), "a number out of range after the start", r.nom);
  EXIGER(!abime || premiere, "a damaged file loaded as a store", contenu);
  const std::vector<std::string> enUsage = Valeurs();
  const auto touches = TableDesTouches();

  // The save, then the next start: the same settings, and nothing to tell.
  {
    platform::TRegistry reg;
    EcrireReglages(reg);
  }
  const std::string sauve = platform::ReadFileBytes((Dossier / "reg.xml").string(), SIZE_MAX);
  const std::vector<std::string> hors = Demarrer(premiere, abime);
  EXIGER(!abime, "the saved store does not read back", sauve);
  EXIGER(!premiere, "the saved store lost its settings key", sauve);
  EXIGER(hors.empty(), "a saved number is out of range", hors[0] + "\n" + sauve);
  const std::vector<std::string> relues = Valeurs();
  for (size_t i = 0; i < relues.size(); ++i)
    EXIGER(relues[i] == enUsage[i], "a saved setting does not load back",
           TableDesReglages()[i].nom + ": " + enUsage[i] + " -> " + relues[i] + "\n" + sauve);
  EXIGER(TableDesTouches() == touches, "the key translation table differs after the reload", sauve);
  return 0;
}
