// Every process-wide setting of the program, its default, and the constants
// that go with them. Windows and cells read and write them directly.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace parametrage {

// --- Grid geometry and window -------------------------------------------
constexpr int32_t DftDimCase = 52;
// Each live value below starts at 0 until AffecterValeursParDefaut copies these in.
constexpr int32_t DftDimBord = 3;
constexpr int32_t DftDimBordRight = 2;
constexpr int32_t DftDimEtroit = 2;
constexpr int32_t DftDimLarge = 5;
// The default window size, 551 wide and 555 high.
constexpr int32_t DftTailleHorizontaleForm = 551;
constexpr int32_t DftTailleVerticaleForm = 555;

// Read and written directly by the windows; the zero start of parametrage.cpp holds until the
// defaults are assigned.
extern int32_t DimCase, dimBord, dimBordRight, dimEtroit, dimLarge;
extern int32_t TailleHorizontaleForm, TailleVerticaleForm;

// --- Colours (red in the low byte) ---------------------------------------
constexpr int32_t DfltCouleurGrand = 32768;
// In hex 255 is 0x0000FF, 65280 is 0x00FF00 and 16711680 is 0xFF0000, so these three each set a
// single byte alone.
constexpr int32_t DfltCouleurPetit = 16711680;
constexpr int32_t DfltCouleurFixe = 0;
constexpr int32_t DfltCouleurSurbrillance = 255;
constexpr int32_t DfltCouleurTuple1 = 65280;
constexpr int32_t DfltCouleurNonTuple = 8487297;
constexpr int32_t DfltCouleurTuple2 = 42495;
constexpr int32_t DfltCouleurTuple3 = 16776960;
constexpr int32_t DfltCouleurTuple4 = 16711935;
// The same value as DfltCouleurFixe: both defaults are 0.
constexpr int32_t DfltCouleurHorsJeu = 0;

extern int32_t CouleurGrand, CouleurPetit, CouleurFixe, CouleurSurbrillance, CouleurTuple1,
    CouleurNonTuple, CouleurTuple2, CouleurTuple3, CouleurTuple4, CouleurHorsJeu;

// --- Big digit and its cursor --------------------------------------------
using TPosChiffres = std::array<int32_t, 10>;  // indexed by the digit 1 to 9; entry 0 unused
using TPosXCurs = std::array<int32_t, 4>;
using TPosYCurs = std::array<int32_t, 3>;

// Inline, so every file including this header shares one object.
inline const std::string DfltPoliceGrandCaracteres = "DejaVu Sans Mono";
constexpr int32_t DfltTailPoliceGrand = 30;
constexpr bool DfltBoldGrand = false;
constexpr int32_t DfltSizeXGrandChiffre = 22;
constexpr int32_t DfltSizeYGrandChiffre = 45;
constexpr int32_t DfltPosXGrandChiffre = 14;
constexpr int32_t DfltPosYGrandChiffre = 2;
constexpr int32_t DfltCntrXGrandChiffre = 26;
// Two cursor positions, x 7 and 43; PosYGrandCurs 2 plus HauteurGrandCurs 44 reaches 46.
constexpr int32_t DfltPosXGrandCurs0 = 7;
constexpr int32_t DfltPosXGrandCurs1 = 43;
constexpr int32_t DfltPosYGrandCurs = 2;
constexpr int32_t DfltHauteurGrandCurs = 44;

extern std::string PoliceGrandCaracteres;
extern int32_t TailPoliceGrand;
extern bool BoldGrand;
extern int32_t SizeXGrandChiffre, SizeYGrandChiffre, PosXGrandChiffre, PosYGrandChiffre,
    CntrXGrandChiffre, PosXGrandCurs0, PosXGrandCurs1, PosYGrandCurs, HauteurGrandCurs;

// --- Candidate digits and their cursor -----------------------------------
inline const std::string DfltPolicePetitCaracteres = "DejaVu Sans Mono";
constexpr int32_t DfltTailPolicePetit = 12;
constexpr bool DfltBoldPetit = true;
constexpr int32_t DfltSizeXPetitChiffre = 7;
constexpr int32_t DfltSizeYPetitChiffre = 16;
// Digits 1 to 9 fill three rows of three: digit d takes column (d - 1) % 3 at x 5, 20 or 35 and
// row (d - 1) / 3 at y 2, 18 or 36, so digit 5 stands at (20, 18).
constexpr TPosChiffres DfltPosXChiffre = {0, 5, 20, 35, 5, 20, 35, 5, 20, 35};
constexpr TPosChiffres DfltPosYChiffre = {0, 2, 2, 2, 18, 18, 18, 36, 36, 36};
// Each centre is its column's x plus 3: 5 + 3 = 8, 20 + 3 = 23, 35 + 3 = 38.
constexpr int32_t DfltCntrXPetitChiffreG = 8;
constexpr int32_t DfltCntrXPetitChiffreM = 23;
constexpr int32_t DfltCntrXPetitChiffreD = 38;
// Four x positions against three y positions: the sizes of TPosXCurs and TPosYCurs.
constexpr TPosXCurs DfltPosXPetitCurs = {3, 19, 35, 46};
constexpr TPosYCurs DfltPosYPetitCurs = {2, 17, 32};
constexpr int32_t DfltHauteurPetitCurs = 18;

extern std::string PolicePetitCaracteres;
extern int32_t TailPolicePetit;
extern bool BoldPetit;
extern int32_t SizeXPetitChiffre, SizeYPetitChiffre;
extern TPosChiffres PosXChiffre, PosYChiffre;
extern int32_t CntrXPetitChiffreG, CntrXPetitChiffreM, CntrXPetitChiffreD;
extern TPosXCurs PosXPetitCurs;
extern TPosYCurs PosYPetitCurs;
extern int32_t HauteurPetitCurs;

// Working copies of the font and layout settings, for the preferences.
extern std::string tmpPoliceGrandCaracteres, tmpPolicePetitCaracteres;
extern int32_t tmpTailPoliceGrand, tmpTailPolicePetit;
extern bool tmpBoldGrand, tmpBoldPetit;
extern int32_t tmpSizeXGrandChiffre, tmpSizeYGrandChiffre, tmpPosXGrandChiffre,
    tmpPosYGrandChiffre, tmpCntrXGrandChiffre, tmpPosXGrandCurs0, tmpPosXGrandCurs1,
    tmpPosYGrandCurs, tmpHauteurGrandCurs;
extern int32_t tmpSizeXPetitChiffre, tmpSizeYPetitChiffre;
extern TPosChiffres tmpPosXChiffre, tmpPosYChiffre;
extern int32_t tmpCntrXPetitChiffreG, tmpCntrXPetitChiffreM, tmpCntrXPetitChiffreD;
extern TPosXCurs tmpPosXPetitCurs;
extern TPosYCurs tmpPosYPetitCurs;
extern int32_t tmpHauteurPetitCurs;

// --- Labels and switches --------------------------------------------------
constexpr int32_t DfltEspaceLettresAvecGrilles = 1;
constexpr bool DfltVerifSequentiels = true;
constexpr bool DfltAfficherlettresChiffres = false;

extern int32_t EspaceLettreAvecGrille;
extern bool VerifSequentiels;
extern bool AfficherlettresChiffres;

// --- Printing (printer pixels; font sizes in points) ----------------------
constexpr int32_t DftPrtLargeurTotale = 1023;
constexpr int32_t DftPrtTraitEpais = 9;
constexpr int32_t DftPrtTraitFin = 4;
constexpr int32_t DftPrtLargeurCase = 107;
inline const std::string DftPrtPolice = "DejaVu Sans Mono";
constexpr int32_t DftPrtFont_Taille_Pb = 16;
constexpr int32_t DftPrtFont_Taille_Petit = 11;
constexpr int32_t DftPrtFont_Taille_Grand = 36;
constexpr int32_t DftPrtMargeHaute = 660;
constexpr int32_t DftPrtTop_Nom_Pb = 514;

extern int32_t PrtLargeurTotale, PrtTraitEpais, PrtTraitFin, PrtLargeurCase;
extern std::string PrtPolice;
extern int32_t PrtFont_Taille_Pb, PrtFont_Taille_Petit, PrtFont_Taille_Grand, PrtMargeHaute,
    PrtTop_Nom_Pb;

// --- Key settings: user key codes of the command keys ---------------------
constexpr uint16_t dfttouchebksp = 8;
constexpr uint16_t dfttouchetab = 9;
constexpr uint16_t dfttoucheflgch = 37;
constexpr uint16_t dfttoucheflht = 38;
constexpr uint16_t dfttouchefldr = 39;
constexpr uint16_t dfttoucheflbas = 40;
constexpr uint16_t dfttouchesuppr = 46;
constexpr uint16_t dfttouche0 = 48;
constexpr uint16_t dfttouche1 = 49;
constexpr uint16_t dfttouche2 = 50;
constexpr uint16_t dfttouche3 = 51;
constexpr uint16_t dfttouche4 = 222;
constexpr uint16_t dfttouche5 = 53;
constexpr uint16_t dfttouche6 = 189;
constexpr uint16_t dfttouche7 = 55;
constexpr uint16_t dfttouche8 = 56;
constexpr uint16_t dfttouche9 = 57;
constexpr uint16_t dfttouchepad0 = 96;
constexpr uint16_t dfttouchepad1 = 97;
constexpr uint16_t dfttouchepad2 = 98;
constexpr uint16_t dfttouchepad3 = 99;
constexpr uint16_t dfttouchepad4 = 100;
constexpr uint16_t dfttouchepad5 = 101;
constexpr uint16_t dfttouchepad6 = 102;
constexpr uint16_t dfttouchepad7 = 103;
constexpr uint16_t dfttouchepad8 = 104;
constexpr uint16_t dfttouchepad9 = 105;
// The main-row plus defaults to 187, while IntTouchePlus is 107, the value of dfttouchepluspad;
// dftToucheSlash and IntToucheSlash are both 191.
constexpr uint16_t dfttoucheplus = 187;
constexpr uint16_t dfttouchepluspad = 107;
constexpr uint16_t dfttouchemoinspad = 109;
constexpr uint16_t dftToucheX = 88;
constexpr uint16_t dftToucheSlash = 191;
constexpr uint16_t dfttoucheslashpad = 111;
constexpr uint16_t dftToucheSupprPad = 110;
constexpr uint16_t dftToucheSurbrillance = 148;
constexpr uint16_t dftToucheN_Tuples = 186;
constexpr uint16_t dfttoucheBidon = 253;

extern uint16_t touchebksp, touchetab, toucheflgch, toucheflht, touchefldr, toucheflbas,
    touchesuppr;
extern uint16_t touche0, touche1, touche2, touche3, touche4, touche5, touche6, touche7, touche8,
    touche9;
extern uint16_t touchepad0, touchepad1, touchepad2, touchepad3, touchepad4, touchepad5,
    touchepad6, touchepad7, touchepad8, touchepad9;
extern uint16_t TouchePlus, TouchePlusPad, ToucheMoinsPad, toucheX, ToucheSlash, ToucheSlashPad,
    ToucheSupprPad, ToucheSurbrillance, ToucheN_Tuples, toucheBidon;

// --- Process-wide flags (not stored) --------------------------------------
extern bool ProblemeModifie;
extern bool EnTrainDeDefaire;
extern bool ResizingForm;

// --- Constants --------------------------------------------------------------
constexpr int MAX_TOUCHES = 36;
// The Pcent values are percentages: at the default DimCase of 52, 10 gives 5.2 and 4 gives 2.08.
constexpr int32_t dimMargeHaute = 13;
constexpr int32_t DimLeftLabelSdqi = 5;
constexpr int32_t PcentPanel1SurForm = 90;
constexpr int32_t PcentDimCaseDurPanel1 = 11;
constexpr int32_t PcentTraitEpaisSurCase = 10;
constexpr int32_t PcentTraitFinSurCase = 4;
constexpr int32_t PcentBordGaucheSurCase = 6;
constexpr int32_t PcentBordDroitSurcase = 4;
constexpr int32_t PcentPolicePetitSurCase = 19;
constexpr int32_t PcentPoliceGrandSurCase = 60;

// Internal key codes: what a command key means once translated.
constexpr uint16_t IntToucheBksp = 8;
// The codes that key handling compares against once a user key has been translated.
constexpr uint16_t IntToucheTab = 9;
constexpr uint16_t Inttoucheflgch = 37;
constexpr uint16_t Inttoucheflht = 38;
constexpr uint16_t Inttouchefldr = 39;
constexpr uint16_t Inttoucheflbas = 40;
constexpr uint16_t IntToucheSuppr = 46;
constexpr uint16_t IntTouche0 = 48;
constexpr uint16_t IntTouche1 = 49;
constexpr uint16_t IntTouche2 = 50;
constexpr uint16_t IntTouche3 = 51;
constexpr uint16_t IntTouche4 = 52;
constexpr uint16_t IntTouche5 = 53;
constexpr uint16_t IntTouche6 = 54;
constexpr uint16_t IntTouche7 = 55;
constexpr uint16_t IntTouche8 = 56;
constexpr uint16_t IntTouche9 = 57;
constexpr uint16_t IntTouchePlus = 107;
constexpr uint16_t IntToucheMoins = 109;
constexpr uint16_t IntToucheSurbrillance = 148;
constexpr uint16_t IntToucheN_Tuples = 186;
constexpr uint16_t IntToucheSlash = 191;

// Undo kinds.
constexpr uint8_t DfrRien = 0;
// 0, DfrRien, marks no undo; the kinds run from 1 to 7.
constexpr uint8_t DfrAddChar = 1;
constexpr uint8_t DfrDelChar = 2;
constexpr uint8_t DfrInvalidChar = 3;
constexpr uint8_t DfrRevalideChar = 4;
constexpr uint8_t DfrEvident = 5;
constexpr uint8_t DfrTVP = 6;
constexpr uint8_t DfrNtuples = 7;

// Assigns every display, print and key setting its default (from the table
// of reglages.h).
void AffecterValeursParDefaut();

}  // namespace parametrage
