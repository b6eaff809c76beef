// libFuzzer target for the settings store, through the program's own start
// and save: the input is the user's reg.xml, the start reads it (first run,
// or loading with the range check), the settings are saved, and the next
// start loads them back. Whatever the file, every number is in its range
// after a start, a damaged file is set aside and the start is a first one,
// what was saved loads back unchanged and without a word, and any store that
// parses is written back as a store that parses to the same file. The key
// translation table built from the keys loaded is sorted, and the same after
// the reload.

#include <glib.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/registry_xml.h"
#include "tests/fuzz/fuzz_commun.h"
#include "workbench/parametrage.h"
#include "workbench/reglages.h"
#include "workbench/tableau_touches.h"

namespace regxml = platform::regxml;
using namespace parametrage;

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

// What the program tells the user, kept instead of shown.
class Boites : public platform::TDialogResponder {
public:
  int Answer(const platform::ShownDialog& s, std::string&) override {
    textes.push_back(s.text);
    return platform::mrOk;
  }
  std::vector<std::string> textes;
};
Boites boites;

// A start as the main window makes it: no problem folder yet, and the
// store's own start. Whether it was a first one.
bool Demarrer() {
  boites.textes.clear();
  CheminProblemes.clear();
  MRU.fill("");
  const bool premiere = CreerRegistre();
  if (!premiere) ChargerRegistre();
  return premiere;
}

bool Dit(const char* mot) {
  for (const std::string& t : boites.textes)
    if (t.find(mot) != std::string::npos) return true;
  return false;
}

// The key translation table the main window builds after a start.
std::pair<std::array<uint16_t, 36>, std::array<uint16_t, 36>> TableDesTouches() {
  touches::CreerTabloTouches();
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
  platform::SetDialogResponder(&boites);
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

  const bool premiere = Demarrer();
  for (const TReglage& r : TableDesReglages())
    if (const auto* p = std::get_if<TPlage>(&r.valeur))
      EXIGER(p->Contient(*p->reglage), "a number out of range after the start", r.nom);
  EXIGER(!Dit("illisible") || premiere, "a damaged file loaded as a store", contenu);
  const std::vector<std::string> enUsage = Valeurs();
  const auto touches = TableDesTouches();

  // The save, then the next start: the same settings, and nothing to tell.
  MiseAJourRegistre();
  const std::string sauve = platform::ReadFileBytes((Dossier / "reg.xml").string(), SIZE_MAX);
  EXIGER(!Demarrer(), "the saved store lost its settings key", sauve);
  EXIGER(boites.textes.empty(), "the saved store is told of", boites.textes[0] + "\n" + sauve);
  const std::vector<std::string> relues = Valeurs();
  for (size_t i = 0; i < relues.size(); ++i)
    EXIGER(relues[i] == enUsage[i], "a saved setting does not load back",
           TableDesReglages()[i].nom + ": " + enUsage[i] + " -> " + relues[i] + "\n" + sauve);
  EXIGER(TableDesTouches() == touches, "the key translation table differs after the reload", sauve);
  return 0;
}
