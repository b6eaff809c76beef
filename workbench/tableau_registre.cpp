// The settings store: defaults at every start, written on the first run,
// loaded on the others, saved after the preferences and the keyboard learning.
#include <variant>

#include "platform/dialogs.h"
#include "platform/noms.h"
#include "platform/registry.h"
#include "workbench/parametrage.h"
#include "workbench/plages.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {

const char* const CleParametres = "Software\\CarreluneLaz";
const char* const CleTouches = "Software\\CarreluneLaz\\Touches";

struct Valeur {
  std::string nom;
  std::variant<int32_t*, std::string*, bool*> cible;
};

// The values of the settings key, in the order the first run writes them.
std::vector<Valeur> ValeursParametres() {
  std::vector<Valeur> v = {
      {"CheminDefaut", &CheminProblemes},
      {"CouleurGrand", &CouleurGrand},
      {"CouleurPetit", &CouleurPetit},
      {"CouleurFixe", &CouleurFixe},
      {"CouleurSurbrillance", &CouleurSurbrillance},
      {"CouleurTuple1", &CouleurTuple1},
      {"CouleurNonTuple", &CouleurNonTuple},
      {"CouleurTuple2", &CouleurTuple2},
      {"CouleurTuple3", &CouleurTuple3},
      {"CouleurTuple4", &CouleurTuple4},
      {"CouleurHorsJeu", &CouleurHorsJeu},
      {"DimCase", &DimCase},
      {"TailleHorizontaleForm", &TailleHorizontaleForm},
      {"TailleVerticaleForm", &TailleVerticaleForm},
      {"DimBord", &dimBord},
      {"DimBordRight", &dimBordRight},
      {"DimEtroit", &dimEtroit},
      {"DimLarge", &dimLarge},
      {"NomPoliceGrand", &PoliceGrandCaracteres},
      {"NomPolicePetit", &PolicePetitCaracteres},
      {"TaillePolicepetit", &TailPolicePetit},
      {"TaillePoliceGrand", &TailPoliceGrand},
      {"BoldPetit", &BoldPetit},
      {"BoldGrand", &BoldGrand},
      {"SizeXPetitChiffre", &SizeXPetitChiffre},
      {"SizeYPetitChiffre", &SizeYPetitChiffre},
      {"SizeXGrandChiffre", &SizeXGrandChiffre},
      {"SizeYGrandChiffre", &SizeYGrandChiffre},
  };
  for (int i = 1; i <= 9; ++i) v.push_back({"PosXChiffre" + std::to_string(i), &PosXChiffre[size_t(i)]});
  for (int i = 1; i <= 9; ++i) v.push_back({"PosYChiffre" + std::to_string(i), &PosYChiffre[size_t(i)]});
  v.push_back({"CntrXPetitChiffreG", &CntrXPetitChiffreG});
  v.push_back({"CntrXPetitChiffreM", &CntrXPetitChiffreM});
  v.push_back({"CntrXPetitChiffreD", &CntrXPetitChiffreD});
  for (int i = 0; i <= 3; ++i) v.push_back({"PosXPetitCurs" + std::to_string(i), &PosXPetitCurs[size_t(i)]});
  for (int i = 0; i <= 2; ++i) v.push_back({"PosYPetitCurs" + std::to_string(i), &PosYPetitCurs[size_t(i)]});
  const std::vector<Valeur> suite = {
      {"PosXGrandChiffre", &PosXGrandChiffre},
      {"PosYGrandChiffre", &PosYGrandChiffre},
      {"CntrXGrandChiffre", &CntrXGrandChiffre},
      {"PosXGrandCurs0", &PosXGrandCurs0},
      {"PosXGrandCurs1", &PosXGrandCurs1},
      {"PosYGrandCurs", &PosYGrandCurs},
      {"HauteurGrandCurs", &HauteurGrandCurs},
      {"HauteurPetitCurs", &HauteurPetitCurs},
  };
  v.insert(v.end(), suite.begin(), suite.end());
  for (int i = 0; i <= 5; ++i) v.push_back({"MRU" + std::to_string(i), &MRU[size_t(i)]});
  const std::vector<Valeur> fin = {
      {"VerifSequentiels", &VerifSequentiels},
      {"AffLettresChiffres", &AfficherlettresChiffres},
      {"EspaceLettreGrille", &EspaceLettreAvecGrille},
      {"PrtLargeurTotale", &PrtLargeurTotale},
      {"PrtTraitEpais", &PrtTraitEpais},
      {"PrtTraitFin", &PrtTraitFin},
      {"PrtLargeurCase", &PrtLargeurCase},
      {"PrtPolice", &PrtPolice},
      {"PrtFont_Taille_Pb", &PrtFont_Taille_Pb},
      {"PrtFont_Taille_Petit", &PrtFont_Taille_Petit},
      {"PrtFont_Taille_Grand", &PrtFont_Taille_Grand},
      {"PrtMargeHaute", &PrtMargeHaute},
      {"PrtTop_Nom_Pb", &PrtTop_Nom_Pb},
  };
  v.insert(v.end(), fin.begin(), fin.end());
  return v;
}

struct ValeurTouche {
  const char* nom;
  uint16_t* cible;
};

// The values of the key of key codes, in the order the first run writes them.
const ValeurTouche ValeursTouches[] = {
    {"Touchebksp", &touchebksp},         {"Touchetab", &touchetab},
    {"Toucheflgch", &toucheflgch},       {"Toucheflht", &toucheflht},
    {"Touchefldr", &touchefldr},         {"Toucheflbas", &toucheflbas},
    {"Touchesuppr", &touchesuppr},       {"Touche0", &touche0},
    {"Touche1", &touche1},               {"Touche2", &touche2},
    {"Touche3", &touche3},               {"Touche5", &touche5},
    {"Touche7", &touche7},               {"Touche8", &touche8},
    {"Touche9", &touche9},               {"Touchepad0", &touchepad0},
    {"Touchepad1", &touchepad1},         {"Touchepad2", &touchepad2},
    {"Touchepad3", &touchepad3},         {"Touchepad4", &touchepad4},
    {"Touchepad5", &touchepad5},         {"Touchepad6", &touchepad6},
    {"Touchepad7", &touchepad7},         {"Touchepad8", &touchepad8},
    {"Touchepad9", &touchepad9},         {"Touchepluspad", &TouchePlusPad},
    {"Touchemoinspad", &ToucheMoinsPad}, {"Toucheslashpad", &ToucheSlashPad},
    {"Toucheplus", &TouchePlus},         {"ToucheSlash", &ToucheSlash},
    {"Touche4", &touche4},               {"Touche6", &touche6},
    {"ToucheN_Tuples", &ToucheN_Tuples}, {"ToucheSurbrillance", &ToucheSurbrillance},
    {"ToucheBidon", &toucheBidon},       {"ToucheSupprPad", &ToucheSupprPad},
    {"ToucheX", &toucheX},
};

bool EstMru(const std::string& nom) { return nom.size() == 4 && nom.compare(0, 3, "MRU") == 0; }

// The values that hold a path: its bytes are kept whatever its encoding.
bool EstChemin(const std::string& nom) { return nom == "CheminDefaut" || EstMru(nom); }

// A text the store cannot hold keeps the value stored before, rather than
// failing the command that changed it.
void EcrireTexte(platform::TRegistry& reg, const std::string& nom, const std::string& valeur) {
  try {
    reg.WriteString(nom, EstChemin(nom) ? platform::CheminEnReglage(valeur) : valeur);
  } catch (const platform::ERegistryException&) {
  }
}

// Writes the settings key from the settings of this moment.
void EcrireParametres(platform::TRegistry& reg, bool premiereFois) {
  for (const Valeur& v : ValeursParametres()) {
    if (auto* i = std::get_if<int32_t*>(&v.cible)) {
      reg.WriteInteger(v.nom, **i);
    } else if (auto* b = std::get_if<bool*>(&v.cible)) {
      reg.WriteBool(v.nom, **b);
    } else {
      const std::string& s = **std::get_if<std::string*>(&v.cible);
      if (EstMru(v.nom)) {
        // The first writing creates the six entries empty; a save keeps a
        // stored entry whose place in the list is empty now.
        if (premiereFois) reg.WriteString(v.nom, "");
        else if (!s.empty()) EcrireTexte(reg, v.nom, s);
        continue;
      }
      EcrireTexte(reg, v.nom, s);
    }
  }
}

void EcrireTouches(platform::TRegistry& reg) {
  for (const ValeurTouche& t : ValeursTouches) reg.WriteInteger(t.nom, int32_t(*t.cible));
}

}  // namespace

bool TForm1::CreerRegistre() {
  AffecterValeursParDefaut();
  platform::TRegistry reg;
  if (reg.KeyExists(CleParametres)) return false;
  reg.OpenKey(CleParametres, true);
  EcrireParametres(reg, true);
  reg.CloseKey();
  reg.OpenKey(CleTouches, true);
  EcrireTouches(reg);
  reg.CloseKey();
  return true;
}

void TForm1::ChargerRegistre() {
  platform::TRegistry reg;
  // A key that vanished since the start leaves every setting at its default.
  if (reg.OpenKey(CleParametres, false)) {
    // A value of another type than expected (a hand edit) keeps its default.
    for (const Valeur& v : ValeursParametres()) {
      if (auto* i = std::get_if<int32_t*>(&v.cible)) {
        if (auto r = reg.ReadInteger(v.nom)) **i = *r;
      } else if (auto* b = std::get_if<bool*>(&v.cible)) {
        if (auto r = reg.ReadBool(v.nom)) **b = *r;
      } else if (auto r = reg.ReadString(v.nom)) {
        **std::get_if<std::string*>(&v.cible) = EstChemin(v.nom) ? platform::CheminDeReglage(*r) : *r;
      }
    }
    reg.CloseKey();
  }
  if (reg.OpenKey(CleTouches, false)) {
    for (const ValeurTouche& t : ValeursTouches)
      if (auto r = reg.ReadInteger(t.nom)) *t.cible = uint16_t(uint32_t(*r) & 0xFFFFu);
    reg.CloseKey();
  }
  // A number the program cannot work with (a hand edit, a damaged file) would
  // fail every start: it gives way to its default, and the file stays as the
  // user left it until the next save writes the values in use.
  const std::vector<std::string> hors = RamenerDansPlages();
  if (hors.empty()) return;
  std::string noms;
  for (const std::string& n : hors) noms += (noms.empty() ? "" : ", ") + n;
  platform::ShowMessage("Des réglages de « " + platform::RegistryFilePath() +
                        " » sont hors des limites où le programme fonctionne : " + noms +
                        ".\nLeurs valeurs par défaut sont utilisées ; le fichier sera corrigé au "
                        "prochain enregistrement des réglages.");
}

void TForm1::MiseAJourRegistre() {
  platform::TRegistry reg;
  // Recreated if it vanished, so that the user's new settings are not lost.
  reg.OpenKey(CleParametres, true);
  EcrireParametres(reg, false);
  reg.CloseKey();
  reg.OpenKey(CleTouches, true);
  EcrireTouches(reg);
  reg.CloseKey();
}

void TForm1::MiseAJourRegistreMRU() {
  platform::TRegistry reg;
  reg.OpenKey(CleParametres, true);
  EcrireTexte(reg, "CheminDefaut", CheminProblemes);
  for (size_t i = 0; i < MRU.size(); ++i)
    if (!MRU[i].empty()) EcrireTexte(reg, "MRU" + std::to_string(i), MRU[i]);
  reg.CloseKey();
}
