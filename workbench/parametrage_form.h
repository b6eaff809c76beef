// The preferences dialog: the display and print settings in its controls,
// the two digit layouts in the working copies, all committed on OK only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "workbench/parametrage.h"
#include "workbench/reglages.h"

namespace parametrage {

// Where a cell of side S draws its big digit and its two cursor bars, for a
// "9" measured SX wide and SY high.
struct TDispositionGrand {
  int32_t CntrX, PosX, PosY, PosXCurs0, PosXCurs1, PosYCurs, Hauteur;
};
TDispositionGrand DisposerGrandChiffre(int32_t S, int32_t SX, int32_t SY);

// The 3 by 3 candidate places, the cursor slots and the thresholds that pick
// a slot, for a cell of side S and a "9" measured SX wide and SY high.
struct TDispositionPetit {
  TPosChiffres PosX{}, PosY{};
  int32_t CntrXG = 0, CntrXM = 0, CntrXD = 0;
  TPosXCurs PosXCurs{};
  TPosYCurs PosYCurs{};
  int32_t Hauteur = 0;
};
TDispositionPetit DisposerPetitsChiffres(int32_t S, int32_t SX, int32_t SY);

// Side of the grid panel for cell size c, its gaps following from c.
int32_t TailleGrille(int32_t c);
// The cell size a main window W pixels wide gets (W taken within
// LargeurFormMini and LargeurFormMaxi).
int32_t DimCasePourLargeur(int32_t W);

// "$" and the value in upper-case hexadecimal, at least six digits; a
// negative value shows its 32-bit pattern.
std::string TexteHexa(int32_t valeur);

}  // namespace parametrage

class TForm3 : public platform::TForm {
public:
  // Builds the window from its form resource; building it runs FormCreate.
  TForm3();
  ~TForm3() override;

  // Window events.
  void FormCreate();
  void FormActivate();

  // Handlers of the designed components.
  void txtTailleFenetreExit();
  void txtFontGdExit();
  void txtSizeFontGdExit();
  void chkFontGdChange();
  void txtFontPtExit();
  void txtSizeFontPtExit();
  void chkFontPtChange();
  void btParDfltClick();
  void btOkClick();

  // The colour fields: a double click on a swatch chooses its colour, leaving
  // a text field normalises what was typed.
  void clrFixeDblClick() { CouleurDblClick(0); }
  void clrGrandDblClick() { CouleurDblClick(1); }
  void clrPetitDblClick() { CouleurDblClick(2); }
  void clrSurbrDblClick() { CouleurDblClick(3); }
  void clrTuple1DblClick() { CouleurDblClick(4); }
  void clrTuple2DblClick() { CouleurDblClick(5); }
  void clrTuple3DblClick() { CouleurDblClick(6); }
  void clrTuple4DblClick() { CouleurDblClick(7); }
  void clrNonTupleDblClick() { CouleurDblClick(8); }
  void clrHorsJeuDblClick() { CouleurDblClick(9); }
  void clrFixeValExit() { CouleurValExit(0); }
  void clrGrandValExit() { CouleurValExit(1); }
  void clrPetitValExit() { CouleurValExit(2); }
  void clrSurbrValExit() { CouleurValExit(3); }
  void clrTuple1ValExit() { CouleurValExit(4); }
  void clrTuple2ValExit() { CouleurValExit(5); }
  void clrTuple3ValExit() { CouleurValExit(6); }
  void clrTuple4ValExit() { CouleurValExit(7); }
  void clrNonTupleValExit() { CouleurValExit(8); }
  void clrHorsJeuValExit() { CouleurValExit(9); }

  // Layouts of the two digit fonts at the present cell size, into the working
  // copies, drawn on their monitor.
  void ChangementGrand(const std::string& NomPolice, int32_t TaillePolice, bool Gras);
  void ChangementPetit(const std::string& NomPolice, int32_t TaillePolice, bool Gras);
  // The grid geometry for the width typed, committed, and both layouts again.
  void RecalculerDimCase();

  // Swaps the first and third pairs of digits of a colour text.
  static std::string ConvertirRGB_BGR(const std::string& maCouleur);

  // Components of the form resource.
  platform::TCheckBox chkVerifSequentiel() const { return Coche("chkVerifSequentiel"); }
  platform::TCheckBox chkAfficherLettresChiffres() const { return Coche("chkAfficherLettresChiffres"); }
  platform::TCheckBox chkFontGd() const { return Coche("chkFontGd"); }
  platform::TCheckBox chkFontPt() const { return Coche("chkFontPt"); }
  platform::TEdit Champ(const std::string& id) const { return platform::TEdit(Widget(id)); }
  platform::TButton btParDflt() const { return Button("btParDflt"); }
  platform::TButton btAnnuler() const { return Button("btAnnuler"); }
  platform::TButton btOk() const { return Button("btOk"); }
  platform::TImage& MoniteurGrand() { return *MoniteurGrand_; }
  platform::TImage& MoniteurPetit() { return *MoniteurPetit_; }
  // The colour fields in the order of their loading: Fixe, Grand, Petit,
  // Surbr, Tuple1, Tuple2, Tuple3, Tuple4, NonTuple, HorsJeu.
  static constexpr int NbCouleurs = 10;
  static std::string NomCouleur(int i);
  platform::TEdit ChampCouleur(int i) const;
  platform::TImage& Echantillon(int i) { return *Echantillons_[size_t(i)]; }
  // The eleven controls that a new width disables.
  static const std::array<const char*, 11> ControlesPolice;

  platform::TColorDialog CD1;

private:
  platform::TCheckBox Coche(const std::string& id) const { return platform::TCheckBox(Widget(id)); }
  // The colour settings in the order of their fields.
  static const std::vector<const parametrage::TReglage*>& Couleurs();
  static int IndiceCouleur(const parametrage::TReglage& r);
  // Fills the field of a setting from its value, or from its default.
  void Afficher(const parametrage::TReglage& r, bool parDefaut);
  void CouleurDblClick(int i);
  void CouleurValExit(int i);
  // Fills a colour field and its swatch from a stored colour.
  void AfficherCouleur(int i, int32_t couleur);
  void PeindreEchantillon(int i, int32_t couleur);
  void ActiverControlesPolice(bool actifs);
  // Sets a monitor to the present cell size, blank.
  static void PreparerMoniteur(platform::TImage& moniteur);
  // The working copies of one font: its choice and the measure of its "9".
  struct TPoliceDeTravail {
    std::string& nom;
    int32_t& taille;
    bool& gras;
    int32_t& SX;
    int32_t& SY;
  };
  struct TMesure {
    platform::TPicture& cv;
    int32_t SX, SY;
  };
  // Clears a monitor, keeps the font chosen in its working copies and
  // measures the digit 9 in it: the layout of the digits in a cell follows
  // from that measure.
  static TMesure Mesurer(platform::TImage& moniteur, TPoliceDeTravail copie, const std::string& NomPolice,
                         int32_t TaillePolice, bool Gras);
  // A sample cell on a monitor: digits at their places, then cursor bars
  // from their top, each `hauteur` high.
  struct TChiffrePlace {
    char chiffre;
    int32_t x, y;
  };
  struct TPoint {
    int32_t x, y;
  };
  static void DessinerEchantillon(platform::TPicture& cv, const std::vector<TChiffrePlace>& chiffres,
                                  const std::vector<TPoint>& barres, int32_t hauteur);

  std::unique_ptr<platform::TImage> MoniteurGrand_, MoniteurPetit_;
  std::array<std::unique_ptr<platform::TImage>, NbCouleurs> Echantillons_;
  bool Charge = false;  // the controls were loaded in this opening
};
