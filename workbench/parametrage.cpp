/*
 * Storage for every setting declared in parametrage.h. Only the three process-wide flags get an
 * initializer here; every other value starts zeroed (numbers 0, booleans false, strings empty,
 * arrays all 0) as a namespace-scope variable, and only AffecterValeursParDefaut gives them their
 * defaults, so it must run before any window or cell reads them.
 */
#include "workbench/parametrage.h"

namespace parametrage {

int32_t DimCase, dimBord, dimBordRight, dimEtroit, dimLarge;
int32_t TailleHorizontaleForm, TailleVerticaleForm;

int32_t CouleurGrand, CouleurPetit, CouleurFixe, CouleurSurbrillance, CouleurTuple1,
    CouleurNonTuple, CouleurTuple2, CouleurTuple3, CouleurTuple4, CouleurHorsJeu;

std::string PoliceGrandCaracteres;
int32_t TailPoliceGrand;
bool BoldGrand;
int32_t SizeXGrandChiffre, SizeYGrandChiffre, PosXGrandChiffre, PosYGrandChiffre,
    CntrXGrandChiffre, PosXGrandCurs0, PosXGrandCurs1, PosYGrandCurs, HauteurGrandCurs;

std::string PolicePetitCaracteres;
int32_t TailPolicePetit;
bool BoldPetit;
int32_t SizeXPetitChiffre, SizeYPetitChiffre;
TPosChiffres PosXChiffre, PosYChiffre;
int32_t CntrXPetitChiffreG, CntrXPetitChiffreM, CntrXPetitChiffreD;
TPosXCurs PosXPetitCurs;
TPosYCurs PosYPetitCurs;
int32_t HauteurPetitCurs;

// The tmp set mirrors the font and layout settings one for one; colours, printing and keys have no
// working copy.
std::string tmpPoliceGrandCaracteres, tmpPolicePetitCaracteres;
int32_t tmpTailPoliceGrand, tmpTailPolicePetit;
bool tmpBoldGrand, tmpBoldPetit;
int32_t tmpSizeXGrandChiffre, tmpSizeYGrandChiffre, tmpPosXGrandChiffre, tmpPosYGrandChiffre,
    tmpCntrXGrandChiffre, tmpPosXGrandCurs0, tmpPosXGrandCurs1, tmpPosYGrandCurs,
    tmpHauteurGrandCurs;
int32_t tmpSizeXPetitChiffre, tmpSizeYPetitChiffre;
TPosChiffres tmpPosXChiffre, tmpPosYChiffre;
int32_t tmpCntrXPetitChiffreG, tmpCntrXPetitChiffreM, tmpCntrXPetitChiffreD;
TPosXCurs tmpPosXPetitCurs;
TPosYCurs tmpPosYPetitCurs;
int32_t tmpHauteurPetitCurs;

int32_t EspaceLettreAvecGrille;
bool VerifSequentiels;
bool AfficherlettresChiffres;

int32_t PrtLargeurTotale, PrtTraitEpais, PrtTraitFin, PrtLargeurCase;
std::string PrtPolice;
int32_t PrtFont_Taille_Pb, PrtFont_Taille_Petit, PrtFont_Taille_Grand, PrtMargeHaute,
    PrtTop_Nom_Pb;

uint16_t touchebksp, touchetab, toucheflgch, toucheflht, touchefldr, toucheflbas, touchesuppr;
uint16_t touche0, touche1, touche2, touche3, touche4, touche5, touche6, touche7, touche8, touche9;
uint16_t touchepad0, touchepad1, touchepad2, touchepad3, touchepad4, touchepad5, touchepad6,
    touchepad7, touchepad8, touchepad9;
uint16_t TouchePlus, TouchePlusPad, ToucheMoinsPad, toucheX, ToucheSlash, ToucheSlashPad,
    ToucheSupprPad, ToucheSurbrillance, ToucheN_Tuples, toucheBidon;

// The only values set here; none of the three is saved with the settings.
bool ProblemeModifie = false;
bool EnTrainDeDefaire = false;
bool ResizingForm = false;

}  // namespace parametrage
