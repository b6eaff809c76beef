// The settings store: defaults at every start, written on the first run,
// loaded on the others, saved after the preferences and the keyboard learning.
// The store says what it met; these tell the user. They need no window.
#include <memory>
#include <set>

#include "platform/dialogs.h"
#include "platform/noms.h"
#include "platform/registry.h"
#include "workbench/parametrage.h"
#include "workbench/reglages.h"

using namespace parametrage;

namespace {

// Damaged files that could not be set aside and were already told of:
// without a rename to remember it, each use of the store would tell again.
std::set<std::string> AbimesDejaDits;

// Opens the store, reading its file, and tells the user of a file it could
// not read.
std::unique_ptr<platform::TRegistry> Ouvrir() {
  auto reg = std::make_unique<platform::TRegistry>();
  if (const auto& a = reg->Damage()) {
    if (!a->setAside.empty())
      platform::ShowMessage("Le fichier de réglages « " + platform::NomAffiche(a->path) + " » est illisible (" + a->reason +
                            ").\nIl a été renommé « " + platform::NomAffiche(a->setAside) +
                            " » et les valeurs par défaut sont utilisées.");
    else if (AbimesDejaDits.insert(a->path).second)
      platform::ShowMessage("Le fichier de réglages « " + platform::NomAffiche(a->path) + " » est illisible (" + a->reason +
                            ") et n'a pas pu être renommé (" + a->renameFailure +
                            ").\nLes valeurs par défaut sont utilisées et les réglages ne seront pas "
                            "enregistrés.");
  }
  return reg;
}

// The store read at the start by CreerRegistre, for ChargerRegistre right
// after: the file is read once per start.
std::unique_ptr<platform::TRegistry> RegistreDuDemarrage;

}  // namespace

namespace parametrage {

bool CreerRegistre() {
  AffecterValeursParDefaut();
  std::unique_ptr<platform::TRegistry> reg = Ouvrir();
  if (EcrirePremiereFois(*reg)) return true;
  RegistreDuDemarrage = std::move(reg);
  return false;
}

void ChargerRegistre() {
  const std::unique_ptr<platform::TRegistry> reg =
      RegistreDuDemarrage ? std::move(RegistreDuDemarrage) : Ouvrir();
  // A number the program cannot work with (a hand edit, a damaged file) would
  // fail every start: it gives way to its default, and the file stays as the
  // user left it until the next save writes the values in use.
  const std::vector<std::string> hors = LireReglages(*reg);
  if (hors.empty()) return;
  std::string noms;
  for (const std::string& n : hors) noms += (noms.empty() ? "" : ", ") + n;
  platform::ShowMessage("Des réglages de « " + platform::NomAffiche(platform::RegistryFilePath()) +
                        " » sont hors des limites où le programme fonctionne : " + noms +
                        ".\nLeurs valeurs par défaut sont utilisées ; le fichier sera corrigé au "
                        "prochain enregistrement des réglages.");
}

void MiseAJourRegistre() { EcrireReglages(*Ouvrir()); }

void MiseAJourRegistreMRU() { EcrireFichiersRecents(*Ouvrir()); }

}  // namespace parametrage
