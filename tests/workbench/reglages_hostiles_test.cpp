// A hand-edited or damaged reg.xml must never stop the program from starting:
// a number it cannot work with gives way to its default and the user is told
// once; a file that is no store is set aside; the user's file stays as it was
// until a save writes the values in use.
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/forms.h"
#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/parametrage.h"
#include "workbench/parametrage_form.h"
#include "workbench/reglages.h"

using namespace harness;
using namespace parametrage;

namespace {

std::string Entier(const std::string& nom, const std::string& texte) {
  return "<Value Name=\"" + nom + "\" Type=\"1\">" + texte + "</Value>\n";
}

// A store holding `valeurs` in the settings key, and a good value beside them
// that must be loaded all the same.
std::string Magasin(const std::string& valeurs) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XMLReg>\n<Key Name=\"HKEY_CURRENT_USER\">\n"
         "<Key Name=\"Software\">\n<Key Name=\"CarreluneLaz\">\n" +
         Entier("CouleurTuple1", "123") + valeurs + "</Key>\n</Key>\n</Key>\n</XMLReg>\n";
}

// The unsigned decimal of the 32 bits, as the store writes a negative value.
std::string Bits(int32_t v) { return std::to_string(uint32_t(v)); }

std::vector<std::string> Voisins(const std::string& dossier) {
  std::vector<std::string> n = Fichiers(dossier);
  n.erase(std::remove(n.begin(), n.end(), "reg.xml"), n.end());
  return n;
}

class ReglagesHostiles : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    MRU.fill("");
    dossier = home.Path() + "/.config/carrelune/";
    platform::ForceDirectories(dossier);
  }
  std::string dossier;
};

struct CasHors {
  const char* nom;
  std::string valeurs;
  std::vector<std::string> horsPlage;  // the names the message lists, in the store's order
};

TEST_F(ReglagesHostiles, OutOfRangeNumbersGiveWayToTheirDefaultsAndTheFileWaitsForASave) {
  const int32_t mini = INT32_MIN, maxi = INT32_MAX;
  const std::vector<CasHors> cas = {
      {"largeur", Entier("TailleHorizontaleForm", "100000"), {"TailleHorizontaleForm"}},
      {"hauteur", Entier("TailleVerticaleForm", "100000"), {"TailleVerticaleForm"}},
      {"case énorme", Entier("DimCase", Bits(maxi)), {"DimCase"}},
      {"case de 4000", Entier("DimCase", "4000"), {"DimCase"}},
      {"case négative", Entier("DimCase", Bits(-maxi)), {"DimCase"}},
      {"bords", Entier("DimBord", Bits(maxi)) + Entier("DimBordRight", Bits(-maxi)) +
                    Entier("DimEtroit", Bits(maxi)) + Entier("DimLarge", Bits(-maxi)),
       {"DimBord", "DimBordRight", "DimEtroit", "DimLarge"}},
      {"curseurs", Entier("HauteurGrandCurs", Bits(maxi)) + Entier("PosYGrandCurs", Bits(mini)) +
                       Entier("PosYPetitCurs0", Bits(maxi)) + Entier("HauteurPetitCurs", Bits(mini)),
       {"PosYPetitCurs0", "PosYGrandCurs", "HauteurGrandCurs", "HauteurPetitCurs"}},
      {"polices", Entier("TaillePoliceGrand", "2097152") + Entier("TaillePolicepetit", Bits(maxi)),
       {"TaillePolicepetit", "TaillePoliceGrand"}},
      {"impression", Entier("PrtLargeurCase", Bits(maxi)) + Entier("PrtFont_Taille_Grand", Bits(maxi)) +
                         Entier("PrtMargeHaute", Bits(mini)),
       {"PrtLargeurCase", "PrtFont_Taille_Grand", "PrtMargeHaute"}},
      {"couleur", Entier("CouleurGrand", "4294967295"), {"CouleurGrand"}},
  };
  for (const CasHors& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string original = Magasin(c.valeurs);
    home.WriteFile(".config/carrelune/reg.xml", original);
    responder.shown.clear();
    StartForm();

    // It started on the defaults of the bad values and the good value beside them.
    for (const std::string& nom : c.horsPlage) {
      const TPlage* p = PlageDe(nom);
      ASSERT_NE(p, nullptr) << nom;
      EXPECT_EQ(*p->reglage, p->defaut) << nom;
    }
    EXPECT_EQ(CouleurTuple1, 123);
    EXPECT_EQ(form->ClientWidth(), TailleHorizontaleForm);
    EXPECT_EQ(form->ClientHeight(), TailleVerticaleForm);
    EXPECT_EQ(Case(80).Img().Width(), DimCase);

    // One message, naming exactly the values set right.
    ASSERT_EQ(responder.shown.size(), 1u);
    const std::string& avis = responder.shown[0].text;
    std::string liste;
    for (const std::string& n : c.horsPlage) liste += (liste.empty() ? "" : ", ") + n;
    EXPECT_NE(avis.find(" : " + liste + ".\n"), std::string::npos) << avis;
    EXPECT_NE(avis.find(home.RegistryPath()), std::string::npos) << avis;

    // The window works: a digit typed is drawn in its cell.
    form->KeyDown(dfttouche5, 0);
    EXPECT_EQ(Case(0).GetAfficher(), "5");
    EXPECT_EQ(home.ReadFile(".config/carrelune/reg.xml"), original);

    // The next save writes the values in use.
    form->MiseAJourRegistre();
    CloseForm();
    responder.shown.clear();
    StartForm();
    EXPECT_TRUE(responder.shown.empty()) << responder.shown[0].text;
    EXPECT_EQ(CouleurTuple1, 123);
    CloseForm();
  }
}

TEST_F(ReglagesHostiles, EveryIntegerOfTheSettingsKeyHasARangeHoldingItsDefault) {
  StartForm(true);
  const std::string fichier = home.ReadFile(".config/carrelune/reg.xml");
  const std::vector<std::string> booleens = {"BoldPetit", "BoldGrand", "VerifSequentiels", "AffLettresChiffres"};
  size_t entiers = 0;
  for (size_t at = fichier.find("<Value Name=\""); at != std::string::npos;
       at = fichier.find("<Value Name=\"", at + 1)) {
    const size_t debut = at + std::strlen("<Value Name=\"");
    const std::string nom = fichier.substr(debut, fichier.find('"', debut) - debut);
    if (nom.rfind("Touche", 0) == 0 || fichier.compare(fichier.find('"', debut) + 1, 9, " Type=\"1\"") != 0 ||
        std::count(booleens.begin(), booleens.end(), nom))
      continue;
    ++entiers;
    const TPlage* p = PlageDe(nom);
    ASSERT_NE(p, nullptr) << nom << " has no range";
    EXPECT_TRUE(p->Contient(p->defaut)) << nom;
    EXPECT_EQ(*p->reglage, p->defaut) << nom;
  }
  EXPECT_EQ(entiers, size_t(std::count_if(TableDesReglages().begin(), TableDesReglages().end(), [](const TReglage& r) {
              return std::holds_alternative<TPlage>(r.valeur);
            })));
}

// What is not a store at all is set aside as a damaged file is, and the
// program starts as on a first run.
struct CasIllisible {
  const char* nom;
  std::function<void(const std::string& chemin)> preparer;
  std::function<bool(const std::string& aCote)> intact;
};

TEST_F(ReglagesHostiles, WhatIsNoStoreIsSetAsideAndTheStartGoesOn) {
  std::string profond;
  for (int i = 0; i < 90000; ++i) profond += "<Key>";
  for (int i = 0; i < 90000; ++i) profond += "</Key>";
  profond = "<XMLReg>" + profond + "</XMLReg>";
  std::string tresProfond;  // 400,000 nested elements: 2.8 MB
  for (int i = 0; i < 400000; ++i) tresProfond += "<a>";
  for (int i = 0; i < 400000; ++i) tresProfond += "</a>";
  tresProfond = "<XMLReg>" + tresProfond + "</XMLReg>";

  const auto ecrit = [](const std::string& contenu) {
    return [contenu](const std::string& chemin) { Ecrire(chemin, contenu); };
  };
  const auto meme = [](const std::string& contenu) {
    return [contenu](const std::string& aCote) { return Contenu(aCote) == contenu; };
  };
  const CasIllisible cas[] = {
      {"imbrication profonde", ecrit(profond), meme(profond)},
      {"imbrication de 2,8 Mo", ecrit(tresProfond), meme(tresProfond)},
      {"tube nommé",
       [](const std::string& chemin) { ASSERT_EQ(mkfifo(chemin.c_str(), 0600), 0); },
       [](const std::string& aCote) {
         struct stat st;
         return lstat(aCote.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
       }},
      {"lien vers /dev/zero",
       [](const std::string& chemin) { ASSERT_EQ(symlink("/dev/zero", chemin.c_str()), 0); },
       [](const std::string& aCote) {
         char cible[64] = {};
         return readlink(aCote.c_str(), cible, sizeof cible - 1) > 0 && std::string(cible) == "/dev/zero";
       }},
      {"dossier",
       [](const std::string& chemin) { ASSERT_TRUE(platform::ForceDirectories(chemin)); },
       [](const std::string& aCote) { return platform::DirectoryExists(aCote); }},
  };
  for (const CasIllisible& c : cas) {
    SCOPED_TRACE(c.nom);
    for (const std::string& n : Voisins(dossier)) std::filesystem::remove_all(dossier + n);
    unlink(home.RegistryPath().c_str());
    c.preparer(home.RegistryPath());
    responder.shown.clear();
    DimCase = 1;  // left over from an earlier start: this one must not keep it
    StartForm(true);
    EXPECT_EQ(DimCase, DftDimCase);
    EXPECT_EQ(form->ClientWidth(), DftTailleHorizontaleForm);

    const std::vector<std::string> aCote = Voisins(dossier);
    ASSERT_EQ(aCote.size(), 1u);
    EXPECT_EQ(aCote[0].rfind("reg.xml.illisible-", 0), 0u) << aCote[0];
    EXPECT_TRUE(c.intact(dossier + aCote[0]));
    // Told where it went, then the first-run advice; a new store of defaults.
    ASSERT_EQ(responder.shown.size(), 2u);
    EXPECT_NE(responder.shown[0].text.find(aCote[0]), std::string::npos) << responder.shown[0].text;
    EXPECT_NE(responder.shown[1].text.find("première fois"), std::string::npos);
    EXPECT_TRUE(platform::FileExists(home.RegistryPath()));
    CloseForm();
  }
}

}  // namespace

namespace {

// The preferences dialog commits no number its setting cannot hold: a font
// size is refused as a size that is no integer is, a print value keeps its
// setting while the other values are committed, and the user is told.
TEST_F(ReglagesHostiles, ThePreferencesCommitNoNumberOutsideItsRange) {
  StartForm();
  responder.shown.clear();
  bool vu = false;
  platform::SetModalFormHook([&](platform::TForm& f) {
    auto* d = dynamic_cast<TForm3*>(&f);
    ASSERT_NE(d, nullptr);
    vu = true;
    for (const char* taille : {"2147483647", "2097152", "-1"}) {
      d->Champ("txtSizeFontGd").SetText(taille);
      platform::Dispatch([d] { d->txtSizeFontGdExit(); });
      EXPECT_EQ(tmpTailPoliceGrand, 0) << taille << ": the big-digit layout stays not computed";
    }
    d->Champ("txtSizeFontGd").SetText(std::to_string(TaillePoliceMaxi));
    platform::Dispatch([d] { d->txtSizeFontGdExit(); });
    EXPECT_EQ(tmpTailPoliceGrand, TaillePoliceMaxi);
    d->Champ("EditLargeurCase").SetText("2147483647");
    d->Champ("EditTaillePoliceGrand").SetText("-1");
    d->Champ("EditLargeurImpr").SetText("2000");
    d->Champ("TxtEspLettreGrille").SetText("5");
    d->btOk().Click();
  });
  form->Menu("MenuParametres").Click();
  platform::SetModalFormHook(nullptr);
  ASSERT_TRUE(vu);

  const std::vector<std::string> textes = responder.Texts();
  ASSERT_EQ(textes.size(), 4u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_NE(textes[i].find("la taille des grands chiffres doit être entre 0 et 1000"), std::string::npos)
        << textes[i];
  EXPECT_NE(textes[3].find("« 2147483647 » : « Largeur case » doit être entre 0 et 32767"), std::string::npos)
      << textes[3];
  EXPECT_NE(textes[3].find("« -1 » : « Taille grands ch. »"), std::string::npos) << textes[3];
  EXPECT_EQ(PrtLargeurCase, DftPrtLargeurCase);
  EXPECT_EQ(PrtFont_Taille_Grand, DftPrtFont_Taille_Grand);
  EXPECT_EQ(PrtLargeurTotale, 2000);
  EXPECT_EQ(EspaceLettreAvecGrille, 5);
  EXPECT_EQ(TailPoliceGrand, TaillePoliceMaxi);
  // What was saved loads back without a word.
  CloseForm();
  responder.shown.clear();
  StartForm();
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(TailPoliceGrand, TaillePoliceMaxi);
  EXPECT_EQ(PrtLargeurTotale, 2000);
  EXPECT_EQ(PrtLargeurCase, DftPrtLargeurCase);
}

}  // namespace
