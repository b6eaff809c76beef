#include "workbench/plages.h"

#include "platform/strtoint.h"
#include "workbench/parametrage.h"

namespace parametrage {

namespace {

std::vector<TPlage> Construire() {
  constexpr int32_t P = PositionCaseMaxi;
  std::vector<TPlage> t = {
      {"CouleurGrand", &CouleurGrand, 0, CouleurMaxi, DfltCouleurGrand},
      {"CouleurPetit", &CouleurPetit, 0, CouleurMaxi, DfltCouleurPetit},
      {"CouleurFixe", &CouleurFixe, 0, CouleurMaxi, DfltCouleurFixe},
      {"CouleurSurbrillance", &CouleurSurbrillance, 0, CouleurMaxi, DfltCouleurSurbrillance},
      {"CouleurTuple1", &CouleurTuple1, 0, CouleurMaxi, DfltCouleurTuple1},
      {"CouleurNonTuple", &CouleurNonTuple, 0, CouleurMaxi, DfltCouleurNonTuple},
      {"CouleurTuple2", &CouleurTuple2, 0, CouleurMaxi, DfltCouleurTuple2},
      {"CouleurTuple3", &CouleurTuple3, 0, CouleurMaxi, DfltCouleurTuple3},
      {"CouleurTuple4", &CouleurTuple4, 0, CouleurMaxi, DfltCouleurTuple4},
      {"CouleurHorsJeu", &CouleurHorsJeu, 0, CouleurMaxi, DfltCouleurHorsJeu},
      {"DimCase", &DimCase, DimCaseMini, DimCaseMaxi, DftDimCase},
      {"TailleHorizontaleForm", &TailleHorizontaleForm, LargeurFormMini, LargeurFormMaxi,
       DftTailleHorizontaleForm},
      {"TailleVerticaleForm", &TailleVerticaleForm, HauteurFormMini, HauteurFormMaxi,
       DftTailleVerticaleForm},
      {"DimBord", &dimBord, 0, EcartMaxi, DftDimBord},
      {"DimBordRight", &dimBordRight, 0, EcartMaxi, DftDimBordRight},
      {"DimEtroit", &dimEtroit, 0, EcartMaxi, DftDimEtroit},
      {"DimLarge", &dimLarge, 0, EcartMaxi, DftDimLarge},
      {"TaillePolicepetit", &TailPolicePetit, TaillePoliceMini, TaillePoliceMaxi, DfltTailPolicePetit},
      {"TaillePoliceGrand", &TailPoliceGrand, TaillePoliceMini, TaillePoliceMaxi, DfltTailPoliceGrand},
      {"SizeXPetitChiffre", &SizeXPetitChiffre, 0, P, DfltSizeXPetitChiffre},
      {"SizeYPetitChiffre", &SizeYPetitChiffre, 0, P, DfltSizeYPetitChiffre},
      {"SizeXGrandChiffre", &SizeXGrandChiffre, 0, P, DfltSizeXGrandChiffre},
      {"SizeYGrandChiffre", &SizeYGrandChiffre, 0, P, DfltSizeYGrandChiffre},
  };
  for (size_t d = 1; d <= 9; ++d)
    t.push_back({"PosXChiffre" + std::to_string(d), &PosXChiffre[d], -P, P, DfltPosXChiffre[d]});
  for (size_t d = 1; d <= 9; ++d)
    t.push_back({"PosYChiffre" + std::to_string(d), &PosYChiffre[d], -P, P, DfltPosYChiffre[d]});
  t.push_back({"CntrXPetitChiffreG", &CntrXPetitChiffreG, -P, P, DfltCntrXPetitChiffreG});
  t.push_back({"CntrXPetitChiffreM", &CntrXPetitChiffreM, -P, P, DfltCntrXPetitChiffreM});
  t.push_back({"CntrXPetitChiffreD", &CntrXPetitChiffreD, -P, P, DfltCntrXPetitChiffreD});
  for (size_t i = 0; i < PosXPetitCurs.size(); ++i)
    t.push_back({"PosXPetitCurs" + std::to_string(i), &PosXPetitCurs[i], -P, P, DfltPosXPetitCurs[i]});
  for (size_t i = 0; i < PosYPetitCurs.size(); ++i)
    t.push_back({"PosYPetitCurs" + std::to_string(i), &PosYPetitCurs[i], -P, P, DfltPosYPetitCurs[i]});
  const std::vector<TPlage> suite = {
      {"PosXGrandChiffre", &PosXGrandChiffre, -P, P, DfltPosXGrandChiffre},
      {"PosYGrandChiffre", &PosYGrandChiffre, -P, P, DfltPosYGrandChiffre},
      {"CntrXGrandChiffre", &CntrXGrandChiffre, -P, P, DfltCntrXGrandChiffre},
      {"PosXGrandCurs0", &PosXGrandCurs0, -P, P, DfltPosXGrandCurs0},
      {"PosXGrandCurs1", &PosXGrandCurs1, -P, P, DfltPosXGrandCurs1},
      {"PosYGrandCurs", &PosYGrandCurs, -P, P, DfltPosYGrandCurs},
      {"HauteurGrandCurs", &HauteurGrandCurs, 0, P, DfltHauteurGrandCurs},
      {"HauteurPetitCurs", &HauteurPetitCurs, 0, P, DfltHauteurPetitCurs},
      // A y on the main window: anything beyond its height is never seen.
      {"EspaceLettreGrille", &EspaceLettreAvecGrille, -HauteurFormMaxi, HauteurFormMaxi,
       DfltEspaceLettresAvecGrilles},
      {"PrtLargeurTotale", &PrtLargeurTotale, 0, ImpressionMaxi, DftPrtLargeurTotale},
      {"PrtTraitEpais", &PrtTraitEpais, 0, ImpressionMaxi, DftPrtTraitEpais},
      {"PrtTraitFin", &PrtTraitFin, 0, ImpressionMaxi, DftPrtTraitFin},
      {"PrtLargeurCase", &PrtLargeurCase, 0, ImpressionMaxi, DftPrtLargeurCase},
      {"PrtFont_Taille_Pb", &PrtFont_Taille_Pb, TaillePoliceMini, TaillePoliceMaxi, DftPrtFont_Taille_Pb},
      {"PrtFont_Taille_Petit", &PrtFont_Taille_Petit, TaillePoliceMini, TaillePoliceMaxi,
       DftPrtFont_Taille_Petit},
      {"PrtFont_Taille_Grand", &PrtFont_Taille_Grand, TaillePoliceMini, TaillePoliceMaxi,
       DftPrtFont_Taille_Grand},
      {"PrtMargeHaute", &PrtMargeHaute, 0, ImpressionMaxi, DftPrtMargeHaute},
      {"PrtTop_Nom_Pb", &PrtTop_Nom_Pb, 0, ImpressionMaxi, DftPrtTop_Nom_Pb},
  };
  t.insert(t.end(), suite.begin(), suite.end());
  return t;
}

}  // namespace

const std::vector<TPlage>& Plages() {
  static const std::vector<TPlage> table = Construire();
  return table;
}

const TPlage* PlageDe(const std::string& nom) {
  for (const TPlage& p : Plages())
    if (p.nom == nom) return &p;
  return nullptr;
}

std::vector<std::string> RamenerDansPlages() {
  std::vector<std::string> hors;
  for (const TPlage& p : Plages()) {
    if (p.Contient(*p.reglage)) continue;
    *p.reglage = p.defaut;
    hors.push_back(p.nom);
  }
  return hors;
}

int32_t EntierDansPlage(const std::string& texte, const std::string& nom, const std::string& libelle) {
  const int32_t v = platform::StrToInt(texte);
  const TPlage* p = PlageDe(nom);
  if (p && !p->Contient(v))
    throw EHorsPlage("« " + texte + " » : " + libelle + " doit être entre " + std::to_string(p->mini) +
                     " et " + std::to_string(p->maxi) + ".");
  return v;
}

}  // namespace parametrage
