/*
 * Describes every persistent setting in one table, binding a registry name to its global, its
 * range or default, and its dialog field, and moves the values between the globals and the
 * registry. The table is built once by Construire through TableDesReglages and holds pointers into
 * the globals. LireReglages reads the settings key and then the key-code key over the globals. It
 * then runs RamenerDansPlages, which resets out-of-range numbers, drops recent-file names that
 * cannot name a file, and returns what it changed. All writing goes through Ecrire;
 * RecentsARecrire, set while reading and cleared after writing, decides whether the emptied recent
 * places are written too.
 */
#include "workbench/reglages.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/noms.h"
#include "platform/strtoint.h"
#include "workbench/parametrage.h"
#include "workbench/tableau_touches.h"

std::string CheminProblemes;
std::array<std::string, 6> MRU;

namespace parametrage {

namespace {

// Entries keep this order in every loop over the table; the dialog loads its fields in this order
// and gives colours their place.
std::vector<TReglage> Construire() {
  constexpr int32_t P = PositionCaseMaxi;
  // Each helper gives a kind of setting its range, so every entry of a kind shares the same mini
  // and maxi.
  const auto couleur = [](int32_t& r, int32_t d) { return TPlage{&r, 0, CouleurMaxi, d}; };
  const auto position = [](int32_t& r, int32_t d) { return TPlage{&r, -P, P, d}; };
  const auto mesure = [](int32_t& r, int32_t d) { return TPlage{&r, 0, P, d}; };
  const auto taille = [](int32_t& r, int32_t d) { return TPlage{&r, TaillePoliceMini, TaillePoliceMaxi, d}; };
  const auto impression = [](int32_t& r, int32_t d) { return TPlage{&r, 0, ImpressionMaxi, d}; };
  const auto ecart = [](int32_t& r, int32_t d) { return TPlage{&r, 0, EcartMaxi, d}; };
  // For example, indice("MRU", 2) gives "MRU2".
  const auto indice = [](const char* nom, size_t i) { return nom + std::to_string(i); };

  std::vector<TReglage> t = {
      {"CheminDefaut", TTexte{&CheminProblemes, nullptr, false, true}},
      {"CouleurGrand", couleur(CouleurGrand, DfltCouleurGrand), {TChamp::Couleur, "clrGrandVal", nullptr, 1}},
      {"CouleurPetit", couleur(CouleurPetit, DfltCouleurPetit), {TChamp::Couleur, "clrPetitVal", nullptr, 2}},
      {"CouleurFixe", couleur(CouleurFixe, DfltCouleurFixe), {TChamp::Couleur, "clrFixeVal", nullptr, 0}},
      {"CouleurSurbrillance", couleur(CouleurSurbrillance, DfltCouleurSurbrillance),
       {TChamp::Couleur, "clrSurbrVal", nullptr, 3}},
      {"CouleurTuple1", couleur(CouleurTuple1, DfltCouleurTuple1), {TChamp::Couleur, "clrTuple1Val", nullptr, 4}},
      {"CouleurNonTuple", couleur(CouleurNonTuple, DfltCouleurNonTuple),
       {TChamp::Couleur, "clrNonTupleVal", nullptr, 8}},
      {"CouleurTuple2", couleur(CouleurTuple2, DfltCouleurTuple2), {TChamp::Couleur, "clrTuple2Val", nullptr, 5}},
      {"CouleurTuple3", couleur(CouleurTuple3, DfltCouleurTuple3), {TChamp::Couleur, "clrTuple3Val", nullptr, 6}},
      {"CouleurTuple4", couleur(CouleurTuple4, DfltCouleurTuple4), {TChamp::Couleur, "clrTuple4Val", nullptr, 7}},
      {"CouleurHorsJeu", couleur(CouleurHorsJeu, DfltCouleurHorsJeu), {TChamp::Couleur, "clrHorsJeuVal", nullptr, 9}},
      {"DimCase", TPlage{&DimCase, DimCaseMini, DimCaseMaxi, DftDimCase}},
      {"TailleHorizontaleForm",
       TPlage{&TailleHorizontaleForm, LargeurFormMini, LargeurFormMaxi, DftTailleHorizontaleForm},
       {TChamp::Largeur, "txtTailleFenetre"}},
      {"TailleVerticaleForm",
       TPlage{&TailleVerticaleForm, HauteurFormMini, HauteurFormMaxi, DftTailleVerticaleForm}},
      {"DimBord", ecart(dimBord, DftDimBord)},
      {"DimBordRight", ecart(dimBordRight, DftDimBordRight)},
      {"DimEtroit", ecart(dimEtroit, DftDimEtroit)},
      {"DimLarge", ecart(dimLarge, DftDimLarge)},
      {"NomPoliceGrand", TTexte{&PoliceGrandCaracteres, &DfltPoliceGrandCaracteres}, {TChamp::Police, "txtFontGd"}},
      {"NomPolicePetit", TTexte{&PolicePetitCaracteres, &DfltPolicePetitCaracteres}, {TChamp::Police, "txtFontPt"}},
      {"TaillePolicepetit", taille(TailPolicePetit, DfltTailPolicePetit), {TChamp::Police, "txtSizeFontPt"}},
      {"TaillePoliceGrand", taille(TailPoliceGrand, DfltTailPoliceGrand), {TChamp::Police, "txtSizeFontGd"}},
      {"BoldPetit", TBooleen{&BoldPetit, DfltBoldPetit}, {TChamp::Police, "chkFontPt"}},
      {"BoldGrand", TBooleen{&BoldGrand, DfltBoldGrand}, {TChamp::Police, "chkFontGd"}},
      {"SizeXPetitChiffre", mesure(SizeXPetitChiffre, DfltSizeXPetitChiffre)},
      {"SizeYPetitChiffre", mesure(SizeYPetitChiffre, DfltSizeYPetitChiffre)},
      {"SizeXGrandChiffre", mesure(SizeXGrandChiffre, DfltSizeXGrandChiffre)},
      {"SizeYGrandChiffre", mesure(SizeYGrandChiffre, DfltSizeYGrandChiffre)},
  };
  // Digits 1 to 9 only, so index 0 of the two arrays is never stored.
  for (size_t d = 1; d <= 9; ++d) t.push_back({indice("PosXChiffre", d), position(PosXChiffre[d], DfltPosXChiffre[d])});
  for (size_t d = 1; d <= 9; ++d) t.push_back({indice("PosYChiffre", d), position(PosYChiffre[d], DfltPosYChiffre[d])});
  t.push_back({"CntrXPetitChiffreG", position(CntrXPetitChiffreG, DfltCntrXPetitChiffreG)});
  t.push_back({"CntrXPetitChiffreM", position(CntrXPetitChiffreM, DfltCntrXPetitChiffreM)});
  t.push_back({"CntrXPetitChiffreD", position(CntrXPetitChiffreD, DfltCntrXPetitChiffreD)});
  for (size_t i = 0; i < PosXPetitCurs.size(); ++i)
    t.push_back({indice("PosXPetitCurs", i), position(PosXPetitCurs[i], DfltPosXPetitCurs[i])});
  for (size_t i = 0; i < PosYPetitCurs.size(); ++i)
    t.push_back({indice("PosYPetitCurs", i), position(PosYPetitCurs[i], DfltPosYPetitCurs[i])});
  const std::vector<TReglage> grand = {
      {"PosXGrandChiffre", position(PosXGrandChiffre, DfltPosXGrandChiffre)},
      {"PosYGrandChiffre", position(PosYGrandChiffre, DfltPosYGrandChiffre)},
      {"CntrXGrandChiffre", position(CntrXGrandChiffre, DfltCntrXGrandChiffre)},
      {"PosXGrandCurs0", position(PosXGrandCurs0, DfltPosXGrandCurs0)},
      {"PosXGrandCurs1", position(PosXGrandCurs1, DfltPosXGrandCurs1)},
      {"PosYGrandCurs", position(PosYGrandCurs, DfltPosYGrandCurs)},
      {"HauteurGrandCurs", mesure(HauteurGrandCurs, DfltHauteurGrandCurs)},
      {"HauteurPetitCurs", mesure(HauteurPetitCurs, DfltHauteurPetitCurs)},
  };
  t.insert(t.end(), grand.begin(), grand.end());
  // Six recent-file places, each with no default, so AffecterValeursParDefaut leaves them as they
  // are.
  for (size_t i = 0; i < MRU.size(); ++i) t.push_back({indice("MRU", i), TTexte{&MRU[i], nullptr, true, true}});
  const std::vector<TReglage> suite = {
      {"VerifSequentiels", TBooleen{&VerifSequentiels, DfltVerifSequentiels},
       {TChamp::Interrupteur, "chkVerifSequentiel"}},
      {"AffLettresChiffres", TBooleen{&AfficherlettresChiffres, DfltAfficherlettresChiffres},
       {TChamp::Interrupteur, "chkAfficherLettresChiffres"}},
      // A y on the main window: anything beyond its height is never seen.
      {"EspaceLettreGrille",
       TPlage{&EspaceLettreAvecGrille, -HauteurFormMaxi, HauteurFormMaxi, DfltEspaceLettresAvecGrilles},
       {TChamp::Espacement, "TxtEspLettreGrille", "« Espace Lettres colonnes avec Grille »"}},
      {"PrtLargeurTotale", impression(PrtLargeurTotale, DftPrtLargeurTotale),
       {TChamp::Impression, "EditLargeurImpr", "« Largeur de la page »"}},
      {"PrtTraitEpais", impression(PrtTraitEpais, DftPrtTraitEpais),
       {TChamp::Impression, "EditTailleTraitEpais", "« Taille traits gras »"}},
      {"PrtTraitFin", impression(PrtTraitFin, DftPrtTraitFin),
       {TChamp::Impression, "EditTailleTraitFin", "« Taille traits fins »"}},
      {"PrtLargeurCase", impression(PrtLargeurCase, DftPrtLargeurCase),
       {TChamp::Impression, "EditLargeurCase", "« Largeur case »"}},
      {"PrtPolice", TTexte{&PrtPolice, &DftPrtPolice}, {TChamp::Impression, "EditNomPolice"}},
      {"PrtFont_Taille_Pb", taille(PrtFont_Taille_Pb, DftPrtFont_Taille_Pb),
       {TChamp::Impression, "EditTaillePolicePb", "« Taille police titre »"}},
      {"PrtFont_Taille_Petit", taille(PrtFont_Taille_Petit, DftPrtFont_Taille_Petit),
       {TChamp::Impression, "EditTaillePolicePetit", "« Taille petits ch. »"}},
      {"PrtFont_Taille_Grand", taille(PrtFont_Taille_Grand, DftPrtFont_Taille_Grand),
       {TChamp::Impression, "EditTaillePoliceGrand", "« Taille grands ch. »"}},
      {"PrtMargeHaute", impression(PrtMargeHaute, DftPrtMargeHaute),
       {TChamp::Impression, "EditVPosiGrille", "« Posi haute grille »"}},
      {"PrtTop_Nom_Pb", impression(PrtTop_Nom_Pb, DftPrtTop_Nom_Pb),
       {TChamp::Impression, "EditTopNomPb", "« Posi haute titre »"}},
  };
  t.insert(t.end(), suite.begin(), suite.end());
  // Key codes come last and go to their own key.
  for (const TToucheDeCommande& k : TouchesDeCommande) t.push_back({k.nom, TTouche{k.reglage, k.defaut}});
  return t;
}

// Decides which of the two keys a setting belongs to.
bool EstTouche(const TReglage& r) { return std::holds_alternative<TTouche>(r.valeur); }

// Set when recent files were dropped at reading: the store still holds them,
// and a save that left the emptied places alone (as it does, so that an
// empty entry never wipes one stored) would leave them to come back, or
// to stand twice in the list once it has moved up. The next save writes
// all six places, the empty ones too.
bool RecentsARecrire = false;

// A text the store cannot hold keeps the value stored before, rather than
// failing the command that changed it.
void EcrireTexte(platform::TRegistry& reg, const std::string& nom, const TTexte& s) {
  try {
    // Path settings are converted by CheminEnReglage before they are written.
    reg.WriteString(nom, s.chemin ? platform::CheminEnReglage(*s.reglage) : *s.reglage);
  } catch (const platform::ERegistryException&) {
  }
}

// Writes one value from its setting into the open key.
void Ecrire(platform::TRegistry& reg, const TReglage& r, bool premiereFois) {
  if (const auto* i = std::get_if<TPlage>(&r.valeur)) {
    reg.WriteInteger(r.nom, *i->reglage);
  } else if (const auto* b = std::get_if<TBooleen>(&r.valeur)) {
    reg.WriteBool(r.nom, *b->reglage);
  } else if (const auto* k = std::get_if<TTouche>(&r.valeur)) {
    // A key code is stored as an integer.
    reg.WriteInteger(r.nom, int32_t(*k->reglage));
  } else if (const auto* s = std::get_if<TTexte>(&r.valeur)) {
    // Other texts are always written. On a first save, every recent place is written empty. After
    // that, an empty place is written only while RecentsARecrire is set, so an empty entry never
    // overwrites one already stored.
    if (!s->fichierRecent) EcrireTexte(reg, r.nom, *s);
    else if (premiereFois) reg.WriteString(r.nom, "");
    else if (!s->reglage->empty() || RecentsARecrire) EcrireTexte(reg, r.nom, *s);
  }
}

// Reads one value of the open key over its setting, when the store holds it
// with the setting's type.
void Lire(platform::TRegistry& reg, const TReglage& r) {
  if (const auto* i = std::get_if<TPlage>(&r.valeur)) {
    // A value that is missing, or stored with another type, leaves the global unchanged.
    if (auto v = reg.ReadInteger(r.nom)) *i->reglage = *v;
  } else if (const auto* b = std::get_if<TBooleen>(&r.valeur)) {
    if (auto v = reg.ReadBool(r.nom)) *b->reglage = *v;
  } else if (const auto* k = std::get_if<TTouche>(&r.valeur)) {
    // Only the low 16 bits are kept: 65601 reads as 65.
    if (auto v = reg.ReadInteger(r.nom)) *k->reglage = uint16_t(uint32_t(*v) & 0xFFFFu);
  } else if (const auto* s = std::get_if<TTexte>(&r.valeur)) {
    if (auto v = reg.ReadString(r.nom)) *s->reglage = s->chemin ? platform::CheminDeReglage(*v) : *v;
  }
}

// Writes the settings key, then the key of key codes.
void EcrireTout(platform::TRegistry& reg, bool premiereFois) {
  // Passing true creates the key if it does not exist.
  reg.OpenKey(CleParametres, true);
  for (const TReglage& r : TableDesReglages())
    if (!EstTouche(r)) Ecrire(reg, r, premiereFois);
  reg.CloseKey();
  reg.OpenKey(CleTouches, true);
  for (const TReglage& r : TableDesReglages())
    if (EstTouche(r)) Ecrire(reg, r, premiereFois);
  reg.CloseKey();
  // Both keys now hold all six recent places, so the emptied ones no longer need writing.
  RecentsARecrire = false;
}

}  // namespace

const std::vector<TReglage>& TableDesReglages() {
  // Built on the first call; the pointers it holds into the globals stay fixed.
  static const std::vector<TReglage> table = Construire();
  return table;
}

const TPlage* PlageDe(const std::string& nom) {
  for (const TReglage& r : TableDesReglages())
    if (r.nom == nom) return std::get_if<TPlage>(&r.valeur);
  return nullptr;
}

void AffecterValeursParDefaut() {
  for (const TReglage& r : TableDesReglages()) {
    if (const auto* i = std::get_if<TPlage>(&r.valeur)) *i->reglage = i->defaut;
    else if (const auto* b = std::get_if<TBooleen>(&r.valeur)) *b->reglage = b->defaut;
    else if (const auto* k = std::get_if<TTouche>(&r.valeur)) *k->reglage = k->defaut;
    else if (const auto* s = std::get_if<TTexte>(&r.valeur); s && s->defaut) *s->reglage = *s->defaut;
  }
}

bool EcrirePremiereFois(platform::TRegistry& reg) {
  // An existing settings key means this is not the first run, and nothing is written.
  if (reg.KeyExists(CleParametres)) return false;
  EcrireTout(reg, true);
  return true;
}

std::vector<std::string> LireReglages(platform::TRegistry& reg) {
  // A key that vanished since the start leaves its settings at their defaults.
  if (reg.OpenKey(CleParametres, false)) {
    for (const TReglage& r : TableDesReglages())
      if (!EstTouche(r)) Lire(reg, r);
    reg.CloseKey();
  }
  if (reg.OpenKey(CleTouches, false)) {
    for (const TReglage& r : TableDesReglages())
      if (EstTouche(r)) Lire(reg, r);
    reg.CloseKey();
  }
  // The returned names are those reset or dropped, in table order.
  return RamenerDansPlages();
}

void EcrireReglages(platform::TRegistry& reg) { EcrireTout(reg, false); }

// Only texts with no default are written here, which means the default path and the six recent
// places, all in the settings key.
void EcrireFichiersRecents(platform::TRegistry& reg) {
  reg.OpenKey(CleParametres, true);
  for (const TReglage& r : TableDesReglages())
    if (const auto* s = std::get_if<TTexte>(&r.valeur); s && !s->defaut) Ecrire(reg, r, false);
  reg.CloseKey();
  RecentsARecrire = false;
}

std::vector<std::string> RamenerDansPlages() {
  std::vector<std::string> hors;
  for (const TReglage& r : TableDesReglages()) {
    // A number outside its range goes back to its default, and its name is reported.
    if (const auto* p = std::get_if<TPlage>(&r.valeur); p && !p->Contient(*p->reglage)) {
      *p->reglage = p->defaut;
      hors.push_back(r.nom);
    }
    // A recent file that no file can be (a hand edit, a damaged store) is
    // dropped: its name would be shown in the menu for nothing.
    if (const auto* t = std::get_if<TTexte>(&r.valeur);
        t && t->fichierRecent && !t->reglage->empty() && !platform::PeutNommerFichier(*t->reglage)) {
      t->reglage->clear();
      hors.push_back(r.nom);
      RecentsARecrire = true;
    }
  }
  // The list stays newest first with its free places last, as adding to it
  // keeps it: a gap would move down at each addition.
  if (RecentsARecrire)
    std::stable_partition(MRU.begin(), MRU.end(), [](const std::string& m) { return !m.empty(); });
  return hors;
}

int32_t EntierDansPlage(const std::string& texte, const std::string& nom, const std::string& libelle) {
  const int32_t v = platform::StrToInt(texte);
  const TPlage* p = PlageDe(nom);
  // An unknown name, or one whose setting is not a range, returns the number with no check.
  if (p && !p->Contient(v))
    throw EHorsPlage("« " + texte + " » : " + libelle + " doit être entre " + std::to_string(p->mini) +
                     " et " + std::to_string(p->maxi) + ".");
  return v;
}

}  // namespace parametrage
