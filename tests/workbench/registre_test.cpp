// The settings store as the program uses it: defaults written on the first
// start, stored values loaded over the defaults on the next ones, saves.
#include <glib.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "platform/errors.h"
#include "platform/noms.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace parametrage;

namespace {

const char* const kParametres = "HKEY_CURRENT_USER\\Software\\CarreluneLaz";
const char* const kTouches = "HKEY_CURRENT_USER\\Software\\CarreluneLaz\\Touches";

// One value as the store holds it: its Name and Type attributes and its text, all kept as strings
// so that tests compare exactly what was written.
struct ValeurLue {
  std::string nom, type, texte;
};

// reg.xml read with a real parser: the values of each key, by key path.
struct Magasin {
  bool lisible = false;
  std::string racine;
  // Keyed by the backslash-joined names of the nested Key elements, for example
  // "HKEY_CURRENT_USER\\Software\\CarreluneLaz". A key with no values still gets an entry.
  std::map<std::string, std::vector<ValeurLue>> cles;

  // A missing path yields the shared empty vector, so callers can take size() or loop without
  // checking first.
  const std::vector<ValeurLue>& Cle(const std::string& chemin) const {
    static const std::vector<ValeurLue> aucune;
    auto it = cles.find(chemin);
    return it == cles.end() ? aucune : it->second;
  }
  // Every value of the key whose name matches without regard to case.
  std::vector<ValeurLue> Valeurs(const std::string& chemin, const std::string& nom) const {
    std::vector<ValeurLue> v;
    for (const auto& val : Cle(chemin))
      if (g_ascii_strcasecmp(val.nom.c_str(), nom.c_str()) == 0) v.push_back(val);
    return v;
  }
};

// Parser state shared by the three callbacks: chemin is the stack of open Key names, and valeur
// points at the value whose text is being gathered, or is null outside a Value.
struct Lecture {
  Magasin* m;
  std::vector<std::string> chemin;
  ValeurLue* valeur = nullptr;
};

// {"A", "B", "C"} gives "A\\B\\C", the same form as the kParametres and kTouches constants.
std::string Joindre(const std::vector<std::string>& chemin) {
  std::string s;
  for (const auto& c : chemin) s += (s.empty() ? "" : "\\") + c;
  return s;
}

// An absent attribute gives "" rather than null, so it can build a std::string or a ValeurLue
// directly.
const char* Attribut(const gchar** noms, const gchar** valeurs, const char* nom) {
  for (int i = 0; noms[i]; ++i)
    if (std::string(noms[i]) == nom) return valeurs[i];
  return "";
}

Magasin LireMagasin(const std::string& fichier) {
  Magasin m;
  gchar* contenu = nullptr;
  gsize longueur = 0;
  // An unreadable or missing file returns a Magasin with lisible false and no keys.
  if (!g_file_get_contents(fichier.c_str(), &contenu, &longueur, nullptr)) return m;
  Lecture l{&m, {}};
  GMarkupParser p = {};
  p.start_element = [](GMarkupParseContext*, const gchar* el, const gchar** noms, const gchar** valeurs,
                       gpointer data, GError**) {
    auto* l = static_cast<Lecture*>(data);
    const std::string e = el;
    // Only the root's name is recorded, so the first test can check that the store's root element
    // is XMLReg.
    if (e == "XMLReg") {
      l->m->racine = e;
    } else if (e == "Key") {
      l->chemin.push_back(Attribut(noms, valeurs, "Name"));
      // Touching the map entry registers the key even if it holds no Value.
      l->m->cles[Joindre(l->chemin)];
    } else if (e == "Value") {
      auto& v = l->m->cles[Joindre(l->chemin)];
      v.push_back({Attribut(noms, valeurs, "Name"), Attribut(noms, valeurs, "Type"), ""});
      // The pointer stays valid until the matching end tag, as long as no other Value of the same
      // key starts before then and grows the vector.
      l->valeur = &v.back();
    }
  };
  p.end_element = [](GMarkupParseContext*, const gchar* el, gpointer data, GError**) {
    auto* l = static_cast<Lecture*>(data);
    // Popping on the end of Key keeps chemin equal to the path of the innermost open key.
    if (std::string(el) == "Key") l->chemin.pop_back();
    // Clearing the pointer stops whitespace between elements from being appended to the last
    // value.
    if (std::string(el) == "Value") l->valeur = nullptr;
  };
  p.text = [](GMarkupParseContext*, const gchar* t, gsize n, gpointer data, GError**) {
    auto* l = static_cast<Lecture*>(data);
    // GMarkup may deliver one element's text in several pieces, so the text is appended rather
    // than assigned.
    if (l->valeur) l->valeur->texte.append(t, n);
  };
  GMarkupParseContext* ctx = g_markup_parse_context_new(&p, GMarkupParseFlags(0), &l, nullptr);
  // The result is readable only if both the parse and end_parse succeed. A truncated file fails at
  // end_parse, yet keys read before the cut stay in cles.
  m.lisible = g_markup_parse_context_parse(ctx, contenu, gssize(longueur), nullptr) &&
              g_markup_parse_context_end_parse(ctx, nullptr);
  g_markup_parse_context_free(ctx);
  g_free(contenu);
  return m;
}

// A hand-written store: the settings key with `parametres`, and the key of
// key codes with `touches` unless it is left out.
std::string Fichier(const std::string& parametres, const std::string* touches) {
  // The settings values sit directly in the CarreluneLaz key, ahead of its Touches subkey. Text is
  // inserted raw, so callers must pass markup-safe strings.
  std::string s =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XMLReg>\n <Key Name=\"HKEY_CURRENT_USER\">\n"
      "  <Key Name=\"Software\">\n   <Key Name=\"CarreluneLaz\">\n" +
      parametres;
  if (touches) s += "    <Key Name=\"Touches\">\n" + *touches + "    </Key>\n";
  return s + "   </Key>\n  </Key>\n </Key>\n</XMLReg>\n";
}

std::string Entier(const std::string& nom, const std::string& texte) {
  // Entier writes Type "1" and Texte writes Type "2", the same types the first test expects the
  // program to write for its numeric and text settings.
  return "    <Value Name=\"" + nom + "\" Type=\"1\">" + texte + "</Value>\n";
}
std::string Texte(const std::string& nom, const std::string& texte) {
  return "    <Value Name=\"" + nom + "\" Type=\"2\">" + texte + "</Value>\n";
}

class Registre : public WorkbenchTest {
protected:
  void Ecrire(const std::string& contenu) { home.WriteFile(".config/carrelune/reg.xml", contenu); }
  Magasin Lire() { return LireMagasin(home.RegistryPath()); }

  // Settings left changed by an earlier start in this process: a start must
  // not keep them, whatever the store holds.
  static void Salir() {
    // Each value is set before a start, so an assertion that a default is in force shows the start
    // reset it rather than that it survived.
    CouleurPetit = 1;
    DimCase = 1;
    PoliceGrandCaracteres = "sale";
    BoldPetit = false;
    PosXChiffre[5] = 1;
    PrtTop_Nom_Pb = 1;
    touche4 = 1;
    toucheBidon = 1;
  }

  // The recent files are the window's state, empty when the process starts;
  // earlier tests of this process must not leave theirs behind.
  void SetUp() override {
    WorkbenchTest::SetUp();
    // Runs after the base SetUp, so every test starts with six empty recent files.
    MRU.fill("");
  }
};

}  // namespace

TEST_F(Registre, FirstRunWritesBothKeysWithEveryDefault) {
  Salir();
  StartForm(true);
  const Magasin m = Lire();
  ASSERT_TRUE(m.lisible);
  EXPECT_EQ(m.racine, "XMLReg");
  // The program's first save writes 83 settings values and 37 key-code values. The loop after that
  // checks that no name appears twice, even in a different case.
  EXPECT_EQ(m.Cle(kParametres).size(), 83u);
  EXPECT_EQ(m.Cle(kTouches).size(), 37u);
  for (const char* cle : {kParametres, kTouches})
    for (const ValeurLue& v : m.Cle(cle)) EXPECT_EQ(m.Valeurs(cle, v.nom).size(), 1u) << v.nom;

  const struct {
    const char* cle;
    const char* nom;
    const char* type;
    const char* texte;
  } attendues[] = {
      {kParametres, "CheminDefaut", "2", ""},
      {kParametres, "CouleurGrand", "1", "32768"},
      {kParametres, "CouleurNonTuple", "1", "8487297"},
      {kParametres, "CouleurTuple4", "1", "16711935"},
      {kParametres, "CouleurHorsJeu", "1", "0"},
      {kParametres, "DimCase", "1", "52"},
      {kParametres, "TailleVerticaleForm", "1", "555"},
      {kParametres, "DimBordRight", "1", "2"},
      {kParametres, "NomPoliceGrand", "2", "DejaVu Sans Mono"},
      {kParametres, "TaillePolicepetit", "1", "12"},
      {kParametres, "BoldPetit", "1", "1"},
      {kParametres, "BoldGrand", "1", "0"},
      {kParametres, "SizeYGrandChiffre", "1", "45"},
      {kParametres, "PosXChiffre5", "1", "20"},
      {kParametres, "PosYChiffre9", "1", "36"},
      {kParametres, "CntrXPetitChiffreD", "1", "38"},
      {kParametres, "PosXPetitCurs3", "1", "46"},
      {kParametres, "PosYPetitCurs2", "1", "32"},
      {kParametres, "PosXGrandCurs1", "1", "43"},
      {kParametres, "HauteurPetitCurs", "1", "18"},
      {kParametres, "MRU0", "2", ""},
      {kParametres, "MRU1", "2", ""},
      {kParametres, "MRU2", "2", ""},
      {kParametres, "MRU3", "2", ""},
      {kParametres, "MRU4", "2", ""},
      {kParametres, "MRU5", "2", ""},
      {kParametres, "VerifSequentiels", "1", "1"},
      {kParametres, "AffLettresChiffres", "1", "0"},
      {kParametres, "EspaceLettreGrille", "1", "1"},
      {kParametres, "PrtPolice", "2", "DejaVu Sans Mono"},
      {kParametres, "PrtTop_Nom_Pb", "1", "514"},
      {kTouches, "Touchebksp", "1", "8"},
      {kTouches, "Touche4", "1", "222"},
      {kTouches, "Touche6", "1", "189"},
      {kTouches, "Touchepad9", "1", "105"},
      {kTouches, "Toucheplus", "1", "187"},
      {kTouches, "ToucheSurbrillance", "1", "148"},
      {kTouches, "ToucheBidon", "1", "253"},
      {kTouches, "ToucheX", "1", "88"},
  };
  // Each expected value must occur once, with the exact name case, type and text.
  for (const auto& a : attendues) {
    const auto v = m.Valeurs(a.cle, a.nom);
    ASSERT_EQ(v.size(), 1u) << a.nom;
    EXPECT_EQ(v[0].nom, a.nom);
    EXPECT_EQ(v[0].type, a.type) << a.nom;
    EXPECT_EQ(v[0].texte, a.texte) << a.nom;
  }
  // And the program runs on those defaults.
  EXPECT_EQ(CouleurPetit, DfltCouleurPetit);
  EXPECT_EQ(DimCase, DftDimCase);
  EXPECT_EQ(PoliceGrandCaracteres, DfltPoliceGrandCaracteres);
  EXPECT_EQ(PosXChiffre, DfltPosXChiffre);
  EXPECT_EQ(touche4, dfttouche4);
  EXPECT_EQ(toucheBidon, dfttoucheBidon);
}

TEST_F(Registre, LaterStartLoadsStoredValuesOverTheDefaults) {
  // A store as a later start finds it: some values differ from the defaults, and many settings are
  // absent.
  const std::string touches = Entier("Touche5", "65") + Entier("ToucheBidon", "200");
  Ecrire(Fichier(Texte("CheminDefaut", "/home/u/Sudokus/Problemes/") + Entier("CouleurTuple1", "123456") +
                     Entier("CouleurHorsJeu", "16777215") + Entier("DimCase", "40") +
                     Texte("NomPolicePetit", "Liberation Mono") + Entier("BoldPetit", "0") +
                     Entier("BoldGrand", "5") + Entier("PosXChiffre5", "21") +
                     Entier("PosXPetitCurs3", "47") + Texte("MRU2", "/p/q.sdq") +
                     Entier("EspaceLettreGrille", "4294967295") + Entier("PrtMargeHaute", "700"),
                 &touches));
  Salir();
  StartForm();
  // No message is shown to the user for a store that reads cleanly.
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(CheminProblemes, "/home/u/Sudokus/Problemes/");
  EXPECT_EQ(CouleurTuple1, 123456);
  EXPECT_EQ(CouleurHorsJeu, 16777215);
  EXPECT_EQ(DimCase, 40);
  // The cell image width follows the loaded DimCase, so the loaded value reaches the layout and
  // not only the variable.
  EXPECT_EQ(tabCase[0]->Img().Width(), 40);
  EXPECT_EQ(PolicePetitCaracteres, "Liberation Mono");
  EXPECT_FALSE(BoldPetit);
  EXPECT_TRUE(BoldGrand) << "any integer but 0 is true";
  EXPECT_EQ(PosXChiffre[5], 21);
  EXPECT_EQ(PosXPetitCurs[3], 47);
  EXPECT_EQ(MRU[2], "/p/q.sdq");
  // 4294967295 is 2^32−1. Read as a signed 32-bit value, all bits set gives −1.
  EXPECT_EQ(EspaceLettreAvecGrille, -1) << "the unsigned decimal of the 32 bits";
  EXPECT_EQ(PrtMargeHaute, 700);
  EXPECT_EQ(touche5, 65);
  EXPECT_EQ(toucheBidon, 200);
  // Values the store does not hold keep their defaults.
  EXPECT_EQ(CouleurPetit, DfltCouleurPetit);
  EXPECT_EQ(PoliceGrandCaracteres, DfltPoliceGrandCaracteres);
  EXPECT_EQ(PosXChiffre[4], DfltPosXChiffre[4]);
  EXPECT_EQ(PrtTop_Nom_Pb, DftPrtTop_Nom_Pb);
  EXPECT_EQ(touche4, dfttouche4);
  EXPECT_EQ(MRU[0], "");
  // The key translation table is built from the loaded codes: "A" types a 5.
  form->KeyDown(65, 0);
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");
}

// A save, a close and a fresh start with dirtied globals must bring back each changed value.
TEST_F(Registre, SavedValuesComeBackAfterARestart) {
  StartForm();
  CouleurTuple1 = 0x123456;
  CouleurHorsJeu = 0xABCDEF;
  PosXGrandChiffre = -3;
  // Guillemets, an accented letter, & and < check that the save escapes text and keeps UTF-8
  // intact.
  PrtPolice = "Police « spéciale » & <co>";
  toucheBidon = 7;
  // 0xFFFF, or 65535, is the largest code that survives the 16-bit cut tested below.
  touchetab = 0xFFFF;
  MRU[0] = "/a/Problème.sdq";
  form->MiseAJourRegistre();
  CloseForm();
  Salir();
  StartForm();
  EXPECT_EQ(CouleurTuple1, 0x123456);
  EXPECT_EQ(CouleurHorsJeu, 0xABCDEF);
  EXPECT_EQ(PosXGrandChiffre, -3);
  EXPECT_EQ(PrtPolice, "Police « spéciale » & <co>");
  EXPECT_EQ(toucheBidon, 7);
  EXPECT_EQ(touchetab, 0xFFFF);
  EXPECT_EQ(MRU[0], "/a/Problème.sdq");
  // The menu caption is the file name without its folder or its .sdq extension.
  EXPECT_EQ(form->MenuMRU(0).Caption(), "Problème");
}

TEST_F(Registre, ValueNameInOtherCaseIsFoundAndUpdatedInPlace) {
  // Value names in a different case from the program's must still be found when loading.
  Ecrire(Fichier(Entier("couleurtuple1", "123") + Texte("CHEMINDEFAUT", "/c/"), nullptr));
  StartForm();
  EXPECT_EQ(CouleurTuple1, 123);
  EXPECT_EQ(CheminProblemes, "/c/");
  CouleurTuple1 = 456;
  form->MiseAJourRegistre();
  const Magasin m = Lire();
  const auto v = m.Valeurs(kParametres, "CouleurTuple1");
  // Exactly one match, found case-insensitively, means the save rewrote the existing value in
  // place rather than adding a second one with the program's case.
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].texte, "456");
  EXPECT_EQ(m.Valeurs(kParametres, "CheminDefaut").size(), 1u);
}

TEST_F(Registre, KeyCodeKeepsItsLow16Bits) {
  const struct {
    const char* stocke;
    uint16_t charge;
  } cas[] = {{"65585", 49}, {"4294901809", 49}, {"65536", 0}};
  for (const auto& k : cas) {
    const std::string touches = Entier("Touche1", k.stocke);
    // The store is rewritten before each start, so one case cannot leak into the next.
    Ecrire(Fichier("", &touches));
    StartForm();
    EXPECT_EQ(touche1, k.charge) << k.stocke;
    CloseForm();
  }
}

TEST_F(Registre, ValueOfTheWrongTypeKeepsItsDefault) {
  const std::string touches = Texte("Touche4", "52");
  // Each of these values either has the wrong type or does not parse: "vert" is no number, and
  // 99999999999 does not fit in 32 bits. Each one keeps its default, and CheminDefaut keeps its
  // empty default.
  Ecrire(Fichier(Texte("DimCase", "60") + Entier("NomPoliceGrand", "5") + Entier("CheminDefaut", "3") +
                     Entier("CouleurGrand", "vert") + Entier("CouleurPetit", "99999999999") +
                     Entier("PrtTraitFin", "7"),
                 &touches));
  StartForm();
  EXPECT_EQ(DimCase, DftDimCase);
  EXPECT_EQ(PoliceGrandCaracteres, DfltPoliceGrandCaracteres);
  EXPECT_EQ(CheminProblemes, "");
  EXPECT_EQ(CouleurGrand, DfltCouleurGrand);
  EXPECT_EQ(CouleurPetit, DfltCouleurPetit);
  EXPECT_EQ(touche4, dfttouche4);
  // The good value beside them is loaded all the same.
  EXPECT_EQ(PrtTraitFin, 7);
}

TEST_F(Registre, DamagedFileIsKeptAsideAndTheProgramRunsOnDefaults) {
  // The element is cut off in the middle of a value, so the parse fails at its end.
  const std::string abime = "<XMLReg><Key Name=\"HKEY_CURRENT_USER\"><Value Name=\"DimCase\" Type=\"1\">60";
  Ecrire(abime);
  Salir();
  StartForm();
  // The damaged file, intact under another name beside the new store.
  const std::string dossier = home.Path() + "/.config/carrelune";
  std::vector<std::string> aCote;
  if (DIR* d = opendir(dossier.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).rfind("reg.xml.", 0) == 0) aCote.push_back(e->d_name);
    closedir(d);
  }
  ASSERT_EQ(aCote.size(), 1u);
  EXPECT_EQ(home.ReadFile(".config/carrelune/" + aCote[0]), abime);

  int avis = 0;
  for (const std::string& t : responder.Texts())
    if (t.find(aCote[0]) != std::string::npos) ++avis;
  // Messages that name the set-aside file are counted. A count of one means one notice, not one
  // per load.
  EXPECT_EQ(avis, 1) << "the user is told once where the file went";
  EXPECT_EQ(DimCase, DftDimCase);
  EXPECT_EQ(CouleurPetit, DfltCouleurPetit);
  EXPECT_EQ(touche4, dfttouche4);

  // The new store is whole, and later uses of it say nothing more.
  form->MiseAJourRegistre();
  const Magasin m = Lire();
  ASSERT_TRUE(m.lisible);
  // After the save, the new store holds the full first-start counts.
  EXPECT_EQ(m.Cle(kParametres).size(), 83u);
  EXPECT_EQ(m.Cle(kTouches).size(), 37u);
  avis = 0;
  for (const std::string& t : responder.Texts())
    if (t.find(aCote[0]) != std::string::npos) ++avis;
  EXPECT_EQ(avis, 1);
}

TEST_F(Registre, PartialStoreKeepsTheOtherDefaultsAndTheSaveCompletesIt) {
  // Some settings, and no key of key codes at all.
  Ecrire(Fichier(Entier("CouleurGrand", "1234") + Entier("PosYPetitCurs1", "16"), nullptr));
  Salir();
  StartForm();
  EXPECT_EQ(CouleurGrand, 1234);
  EXPECT_EQ(PosYPetitCurs[1], 16);
  EXPECT_EQ(CouleurPetit, DfltCouleurPetit);
  EXPECT_EQ(DimCase, DftDimCase);
  EXPECT_EQ(PoliceGrandCaracteres, DfltPoliceGrandCaracteres);
  EXPECT_EQ(BoldPetit, DfltBoldPetit);
  EXPECT_EQ(PosXChiffre, DfltPosXChiffre);
  EXPECT_EQ(PrtTop_Nom_Pb, DftPrtTop_Nom_Pb);
  EXPECT_EQ(MRU[2], "");
  EXPECT_EQ(touche4, dfttouche4);
  EXPECT_EQ(toucheBidon, dfttoucheBidon);
  // Default key codes: the keys work.
  form->KeyDown(dfttouche5, 0);
  EXPECT_EQ(tabCase[0]->GetAfficher(), "5");

  form->MiseAJourRegistre();
  const Magasin m = Lire();
  ASSERT_TRUE(m.lisible);
  EXPECT_EQ(m.Cle(kTouches).size(), 37u);
  const auto t4 = m.Valeurs(kTouches, "Touche4");
  ASSERT_EQ(t4.size(), 1u);
  EXPECT_EQ(t4[0].texte, "222");
  // Every setting but the six empty recent files, which a save never writes.
  EXPECT_EQ(m.Cle(kParametres).size(), 77u);
  EXPECT_TRUE(m.Valeurs(kParametres, "MRU0").empty());
  EXPECT_EQ(m.Valeurs(kParametres, "CouleurGrand")[0].texte, "1234");
}

TEST_F(Registre, EmptyRecentFilesLeaveTheStoredOnesAlone) {
  // Plain functions, not member pointers: the sanitizer misreads those.
  const std::vector<std::pair<const char*, void (*)(TForm1&)>> sauvegardes = {
      {"MiseAJourRegistre", [](TForm1& f) { f.MiseAJourRegistre(); }},
      {"MiseAJourRegistreMRU", [](TForm1& f) { f.MiseAJourRegistreMRU(); }},
  };
  for (const auto& [nom, sauver] : sauvegardes) {
    // The store is rewritten at each pass, so the second save function starts from the same three
    // stored files.
    Ecrire(Fichier(Texte("MRU0", "/a/A.sdq") + Texte("MRU1", "/b/B.sdq") + Texte("MRU2", "/c/C.sdq"), nullptr));
    StartForm();
    EXPECT_EQ(MRU[1], "/b/B.sdq") << nom;
    MRU[0] = "/d/D.sdq";
    MRU[1] = "";
    MRU[2] = "";
    CheminProblemes = "/d/";
    sauver(*form);
    const Magasin m = Lire();
    const std::pair<const char*, const char*> attendus[] = {
        {"MRU0", "/d/D.sdq"}, {"MRU1", "/b/B.sdq"}, {"MRU2", "/c/C.sdq"}, {"CheminDefaut", "/d/"}};
    for (const auto& [valeur, texte] : attendus) {
      const auto v = m.Valeurs(kParametres, valeur);
      ASSERT_EQ(v.size(), 1u) << nom << " " << valeur;
      EXPECT_EQ(v[0].texte, texte) << nom << " " << valeur;
    }
    for (const char* vide : {"MRU3", "MRU4", "MRU5"}) EXPECT_TRUE(m.Valeurs(kParametres, vide).empty()) << nom;
    CloseForm();
  }
}

TEST_F(Registre, DamagedFileThatCannotBeSetAsideIsToldOnceAndNeverReplaced) {
  // A store folder so deep that reg.xml can be read but its set-aside name
  // would pass the longest path the system takes: the rename fails.
  std::string config = home.Path() + "/profond";
  // "/carrelune/reg.xml" has 18 characters, so voulu is 4062 and the full store path comes to 4080
  // characters.
  const size_t voulu = 4080 - std::string("/carrelune/reg.xml").size();
  while (config.size() < voulu) config += "/" + std::string(std::min<size_t>(200, voulu - config.size() - 1), 'd');
  ASSERT_EQ(g_mkdir_with_parents((config + "/carrelune").c_str(), 0700), 0);
  // The store is then looked for under this folder, outside the test's home.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const std::string fichier = config + "/carrelune/reg.xml";
  const std::string abime = "<XMLReg><Key Name=\"HKEY_CURRENT_USER\">";
  {
    // The damaged file is written directly, because Ecrire's path is under the home folder.
    FILE* f = std::fopen(fichier.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(abime.c_str(), f);
    std::fclose(f);
  }
  const auto avis = [this] {
    int n = 0;
    for (const std::string& t : responder.Texts())
      if (t.find("n'a pas pu être renommé") != std::string::npos) ++n;
    return n;
  };

  StartForm(true);
  const std::vector<std::string> textes = responder.Texts();
  ASSERT_FALSE(textes.empty());
  // Its path, too long to be shown whole, shortened in the middle.
  EXPECT_NE(textes[0].find("« " + platform::NomAffiche(fichier) + " » est illisible"), std::string::npos) << textes[0];
  EXPECT_NE(textes[0].find("n'a pas pu être renommé"), std::string::npos) << textes[0];
  EXPECT_EQ(avis(), 1);
  EXPECT_EQ(DimCase, DftDimCase);

  // Every later use fails to write, and says nothing more of the damage.
  EXPECT_THROW(form->MiseAJourRegistre(), platform::EInOutError);
  EXPECT_THROW(form->MiseAJourRegistreMRU(), platform::EInOutError);
  EXPECT_EQ(avis(), 1);
  char lu[256] = {};
  FILE* f = std::fopen(fichier.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // 255 bytes is more than the damaged text, so the whole file is read back.
  const size_t n = std::fread(lu, 1, sizeof lu - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(lu, n), abime) << "the damaged file stays as it was";
}

TEST_F(Registre, ASaveKeepsWhatASecondInstanceStoredSinceTheStart) {
  StartForm();
  // Another instance, started before this save, opened a problem: its
  // recent file is in the file now.
  std::string apres = home.ReadFile(".config/carrelune/reg.xml");
  // The program's save writes an empty recent file as a self-closing element, and this test relies
  // on that form being present.
  const std::string vide = "<Value Name=\"MRU3\" Type=\"2\"/>";
  ASSERT_NE(apres.find(vide), std::string::npos);
  apres.replace(apres.find(vide), vide.size(), "<Value Name=\"MRU3\" Type=\"2\">/autre/Instance.sdq</Value>");
  Ecrire(apres);

  CouleurTuple1 = 0x123456;
  form->MiseAJourRegistre();
  const Magasin m = Lire();
  const auto mru = m.Valeurs(kParametres, "MRU3");
  ASSERT_EQ(mru.size(), 1u);
  // MRU3 is empty in this instance's memory, so the save keeps what the other instance stored.
  EXPECT_EQ(mru[0].texte, "/autre/Instance.sdq");
  // 0x123456 is 1193046, and the store holds it in decimal.
  EXPECT_EQ(m.Valeurs(kParametres, "CouleurTuple1")[0].texte, std::to_string(0x123456));
}
