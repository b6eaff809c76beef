// The question dialog: one window class for the five small modal dialogs of
// the main window. The caller creates it for one use, passes its inputs
// through the setters, sets the mode in Tag, shows it modally, reads the
// results only when it returns OK, and destroys it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/forms.h"

// Modes of the dialog, set in its Tag before it is shown.
constexpr int8_t ChoixInstantane = 1;     // choose a snapshot to reopen
constexpr int8_t SupprInstantane = 2;     // choose snapshots to delete
constexpr int8_t APropos = 3;             // the about box
constexpr int8_t Commentaire = 4;         // edit the problem's comment
constexpr int8_t HighLightPlusieurs = 5;  // choose several digits to highlight

// The about box: the date of this release, and its two lines naming the
// platform it was built for and the tools it was built with.
inline constexpr char DateVersion[] = "30 mai 2026";
std::string LignePlateforme();
std::string LigneOutils();

// Results of HighLightPlusieurs. They outlive the dialog, which the caller
// destroys before acting on them; its next use in that mode resets them.
extern std::array<bool, 9> ChiffresASelectionner;  // entry i: digit i + 1 ticked
extern bool ChiffresDoiventEtreSeuls;              // "Seuls dans leur case" ticked

class TForm2 : public platform::TForm {
public:
  // Builds the window from its form resource; building it runs FormCreate.
  TForm2();
  ~TForm2() override;

  // Window events.
  void FormCreate();
  void FormActivate();
  bool FormCloseQuery();
  void FormDestroy();

  // Handlers of the designed components.
  void btAnnulClick();
  void BtOkClick();
  void Timer1Timer();

  // The about box.
  std::string GetInfoVersion();
  void DessinerAPropos();

  // Inputs, set before showing.
  void SetNomProbleme(const std::string& Nom);
  void SetFichierDeBase(const std::string& Nom);
  void SetDossierImages(const std::string& Dossier);
  // Where a picture missing from the folder above is taken from instead.
  void SetDossierImagesInstallees(const std::string& Dossier);
  void SetMemo(const std::string& Memo);

  // Results, read after an OK.
  std::string GetFichierAOuvrir() const { return FicAOuvrir; }
  std::string GetMemo() const { return TheMemo; }

  int32_t Tag = 0;  // the mode

  // Components of the form resource.
  platform::TButton btAnnul() const { return Button("btAnnul"); }
  platform::TButton BtOk() const { return Button("BtOk"); }
  platform::TTimer Timer1;

private:
  std::string NomFichierDeBase;  // the problem file: snapshots are searched in its folder
  std::string NomProbleme;       // snapshots are named after it
  std::string FicAOuvrir;        // the chosen snapshot, without folder and extension
  std::string TheMemo;           // the comment, as given and as edited
  // The comment's lines as the memo first showed them: left so, the comment
  // is given back byte for byte, not as the memo re-encodes it.
  std::vector<std::string> LignesMontrees;
  std::string NomDossierImages;  // the about box's pictures, ending with "/"
  std::string NomDossierImagesInstallees;  // the same, installed with the program

public:
  // The snapshot names ticked for deletion, without folder and extension.
  std::vector<std::string> FicsASuppr;

private:
  void PremiereActivation();
  void ListerInstantanes();
  void Annulation();
  void LibererControles();
  void OublierControles();
  // The snapshot that the i-th button of the lists stands for, without extension.
  std::string NomDuBouton(int32_t i) const;
  void BoutonClick(platform::TRadioButton Sender);
  void CaseChangeClick(platform::TCheckBox Sender);
  void CaseChangeClickHighLight(platform::TCheckBox Sender);

  // Working state of the one use.
  std::array<std::string, 9> listeFichiersSdqi;
  int32_t NbFichiersSdqi = 0;
  platform::TLabel Titre;
  std::array<platform::TRadioButton, 9> BoutonRadio;
  std::array<platform::TCheckBox, 9> BoutonCase;
  platform::TCheckBox BoutonSeul;
  platform::TMemo MonMemo;
  std::unique_ptr<platform::TImage> Logo;
  std::unique_ptr<platform::TImage> Copyleft;
  bool TextesAPropos = false;  // drawn by the timer: a repaint draws them again
  int32_t NbBoutons = 0;
  int32_t TailleTabloFics = 0;  // 9 while the deletion slots are in use
  bool Activation = true;       // the first activation is still to come
  bool AnnulationFaite = false; // Ok or Annuler has been handled
};
