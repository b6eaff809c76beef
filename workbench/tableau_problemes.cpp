// The File menu's problem commands: New, Open, Save, Correct, Save as and
// Comment, the save question they ask, and the save dialog.
#include <algorithm>
#include <array>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "workbench/formquestion.h"
#include "workbench/instantanes.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {

const char* const FiltreSudoku = "Fichiers sudoku|*.sdq";

std::string DossierProblemesParDefaut() { return DossierDocuments + "Sudokus/Problemes/"; }

}  // namespace

std::string TForm1::SupprEspaces(const std::string& Origine) {
  std::string r;
  for (const char c : Origine)
    if (c != ' ' && c != '\t') r += c;
  return r;
}

bool TForm1::QuestionSauvegarde() {
  if (!ProblemeModifie) return true;
  const int r = platform::MessageDlg(messPbModifie, messVoulezEnreg, platform::TMsgDlgType::Confirmation,
                                     platform::mbYes | platform::mbNo | platform::mbCancel);
  if (r == platform::mrCancel) return false;
  if (r == platform::mrYes) {
    const bool ecrit = Enregistrer();
    if (ecrit && FermetureDemandee) Close();
    // "Oui" asked for the changes to be kept: when no file was written they
    // are still only on screen, and the command must not drop them.
    if (!ecrit || Closed()) return false;
  }
  return true;
}

void TForm1::DevenirProblemeNouveau() {
  NomFichierDeBase = NomFichierATraiter = NomProbleme = MemoireMemo = "";
  CorrectionDemandee = false;
  SetCaption("Carrelune");
  ActiverMenusProbleme(false);
  CptSdqi().SetCaption("0");
}

void TForm1::MenuNouveauClick() {
  if (!QuestionSauvegarde()) return;
  DevenirProblemeNouveau();
  ViderDefaire();
  for (auto& c : tabCase) {
    c->SetIgnorer("");
    c->SetAfficher("");
    c->SetFixe(false);
    c->fonctionAfficher();
  }
  CaseActive = 0;
  tabCase[0]->Set_Coordonnees(0, 0);
  tabCase[0]->Set_Cursor(TCaseOn);
  ProblemeModifie = false;
}

void TForm1::MenuOuvrirClick() {
  if (!QuestionSauvegarde()) return;
  ProblemeModifie = false;
  if (!LigneCommande.empty()) {
    // Only the open made at start takes the file named on the command line.
    const std::string chemin = LigneCommande;
    LigneCommande = "";
    OuvrirProbleme(chemin);
    return;
  }
  OD1.Filter = FiltreSudoku;
  OD1.DefaultExt = "*.sdq";
  // The dialog is shared with the download command: what it left there
  // (a page's path, its own title) would take the dialog elsewhere.
  OD1.Title = "";
  OD1.FileName = "";
  OD1.InitialDir = CheminProblemes.empty() ? DossierProblemesParDefaut() : CheminProblemes;
  if (!OD1.Execute()) return;
  if (!platform::FileExists(OD1.FileName)) {
    platform::ShowMessage(messFicNotFound);
    return;
  }
  OuvrirProbleme(OD1.FileName);
}

NomsDuProbleme::NomsDuProbleme()
    : base(NomFichierDeBase), aTraiter(NomFichierATraiter), nom(NomProbleme), chemin(CheminProblemes),
      titre(Form1 ? Form1->Caption() : std::string()) {}

void NomsDuProbleme::Restaurer(TForm1& f) const {
  NomFichierDeBase = base;
  NomFichierATraiter = aTraiter;
  NomProbleme = nom;
  CheminProblemes = chemin;
  f.SetCaption(titre);
}

bool TForm1::Enregistrer() {
  if (NomFichierDeBase.empty() || CorrectionDemandee) {
    if (!CntlCasesOntUnSeulChiffre()) return false;
    if (!CntlPasDoublonsChiffres()) return false;
    const NomsDuProbleme avant;
    const bool correction = !NomFichierDeBase.empty();
    if (NomFichierDeBase.empty() && !DemanderNomFichier("")) return false;
    std::array<bool, 81> fixes;
    for (size_t n = 0; n < 81; ++n) {
      fixes[n] = tabCase[n]->GetFixe();
      tabCase[n]->SetFixe(tabCase[n]->GetAfficher().size() == 1);
      tabCase[n]->fonctionAfficher();
    }
    NomFichierATraiter = NomFichierDeBase;
    try {
      EnregistrerFichier();
    } catch (...) {
      // No problem file was written: the problem stays as it was before the
      // save, unnamed when it had no name, so the next save is a first save.
      for (size_t n = 0; n < 81; ++n) {
        tabCase[n]->SetFixe(fixes[n]);
        tabCase[n]->fonctionAfficher();
      }
      tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
      avant.Restaurer(*this);
      throw;
    }
    if (correction) SupprimerInstantanesCorriges();
    CptSdqi().SetCaption(std::to_string(NombreInstantanes()));
    return true;
  }
  int32_t c = NombreInstantanes();
  if (c >= MaxInstantanes) {
    platform::ShowMessage(messMaxiCliche);
    return false;
  }
  // Snapshots removed or added by hand can leave a gap in the numbers, and
  // count + 1 would then name one that exists: close the gaps first.
  if (platform::FileExists(NomInstantaneProbleme(c + 1))) {
    RenumeroterInstantanes();
    c = NombreInstantanes();
    if (c >= MaxInstantanes) {
      platform::ShowMessage(messMaxiCliche);
      return false;
    }
    if (platform::FileExists(NomInstantaneProbleme(c + 1)))
      throw platform::EInOutError("Le cliché « " + NomInstantaneProbleme(c + 1) +
                                  " » existe déjà : il n'est pas remplacé.");
  }
  NomFichierATraiter = NomInstantaneProbleme(c + 1);
  EnregistrerFichier();
  CptSdqi().SetCaption(std::to_string(c + 1));
  return true;
}

void TForm1::SupprimerInstantanesCorriges() {
  const std::string dossier = platform::ExtractFilePath(NomFichierDeBase);
  std::string restes;
  for (const std::string& nom : Instantanes(dossier, NomProbleme))
    if (!platform::DeleteFile(dossier + nom)) restes += "\n" + dossier + nom;
  // The problem file is written: the save stands, but a snapshot left
  // behind would be taken for one of the corrected problem.
  if (!restes.empty())
    platform::ShowException("Ces instantanés ne correspondent plus au problème corrigé et n'ont pas pu être "
                            "supprimés :" + restes);
}

void TForm1::MenuEnregistrerClick() {
  if (Enregistrer() && FermetureDemandee) Close();
}

void TForm1::MenuCorrigerClick() {
  // The former givens are open cells now: a second run would take them for
  // the user's digits and empty the whole grid.
  if (CorrectionDemandee) return;
  if (!QuestionSauvegarde()) return;
  CorrectionDemandee = true;
  for (auto& c : tabCase) {
    if (c->GetFixe()) {
      c->SetFixe(false);
    } else {
      c->SetIgnorer("");
      c->SetAfficher("");
    }
    c->fonctionAfficher();
  }
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
  // The digits the undo ring knows of are gone from the grid.
  ViderDefaire();
  ProblemeModifie = false;
  NomFichierATraiter = NomFichierDeBase;
  ActiverMenusProbleme(false);
  // The snapshots stay, and stay counted, until the corrected problem is
  // written: a correction never saved must not cost them.
}

void TForm1::MenuEnregSousClick() {
  // A problem never saved has nothing to rename: saving it asks its name.
  if (NomFichierDeBase.empty()) {
    MenuEnregistrerClick();
    return;
  }
  const bool supprimer = platform::MessageDlg(messRenommage, messSupprAncien, platform::TMsgDlgType::Confirmation,
                                              platform::mbYes | platform::mbNo) == platform::mrYes;
  const std::string ancien = NomFichierDeBase;
  const std::string ancienNom = ExtractNomProbleme(ancien);
  const std::string ancienDossier = platform::ExtractFilePath(ancien);
  const std::vector<std::string> instantanes = Instantanes(ancienDossier, ancienNom);
  const NomsDuProbleme avant;
  if (!DemanderNomFichier("")) return;
  if (NomFichierDeBase == ancien || platform::SameFile(NomFichierDeBase, ancien)) return;

  // Without its problem file under the new name there is no copy: nothing
  // more is written, the old files stay, and the problem is still the old one.
  if (!platform::CopyFile(ancien, NomFichierDeBase)) {
    const std::string nouveau = NomFichierDeBase;
    avant.Restaurer(*this);
    throw platform::EInOutError("Ces fichiers n'ont pas pu être écrits, les originaux sont gardés :\n" + nouveau);
  }
  const std::string nouveauDossier = platform::ExtractFilePath(NomFichierDeBase);
  std::string echecs;
  std::vector<std::string> sourcesCopiees, gardes;
  for (const std::string& nom : instantanes) {
    const std::string de = ancienDossier + nom;
    const std::string vers = nouveauDossier + NomProbleme + nom.substr(ancienNom.size());
    // The same problem name in the same folder: the snapshot is already there.
    if (platform::SameFile(de, vers)) {
      gardes.push_back(vers);
    } else if (platform::CopyFile(de, vers)) {
      gardes.push_back(vers);
      sourcesCopiees.push_back(de);
    } else {
      echecs += "\n" + vers;
    }
  }
  // A problem overwritten by the copy leaves no snapshot behind that would
  // pass for one of the copy.
  for (const std::string& nom : Instantanes(nouveauDossier, NomProbleme)) {
    const std::string chemin = nouveauDossier + nom;
    if (std::find(gardes.begin(), gardes.end(), chemin) != gardes.end()) continue;
    if (!platform::DeleteFile(chemin)) echecs += "\n" + chemin;
  }
  // An old file is deleted only once its copy exists: a failed copy must not
  // cost the user the original.
  if (supprimer) {
    platform::DeleteFile(ancien);
    for (const std::string& de : sourcesCopiees) platform::DeleteFile(de);
  }
  CptSdqi().SetCaption(std::to_string(NombreInstantanes()));
  if (!echecs.empty())
    throw platform::EInOutError("Ces fichiers n'ont pas pu être écrits, les originaux sont gardés :" + echecs);
}

void TForm1::MenuCommentaireClick() {
  {
    TForm2 question;
    question.Tag = Commentaire;
    question.SetMemo(MemoireMemo);
    if (question.ShowModal() != platform::mrOk) return;
    MemoireMemo = question.GetMemo();
  }
  if (NomFichierDeBase.empty()) return;
  // The cells on disk are kept, not those on screen: this command saves no grid.
  const std::vector<std::string> lignes = platform::ReadTextLines(NomFichierDeBase);
  std::string texte;
  for (size_t i = 0; i < 81; ++i) texte += (i < lignes.size() ? lignes[i] : std::string()) + "\n";
  // An emptied comment is taken out of the file too.
  if (!MemoireMemo.empty()) texte += MemoireMemo + "\n";
  platform::WriteTextFile(NomFichierDeBase, texte);
}

bool TForm1::DemanderNomFichier(const std::string& Proposition) {
  SD1.Filter = FiltreSudoku;
  SD1.DefaultExt = ".sdq";
  SD1.Title = "Enregistrer la grille sous :";
  SD1.InitialDir = DossierProblemesParDefaut();
  // The folder the problems are said to live in is made on first need. When
  // it cannot be, the user is told, and can still save elsewhere.
  try {
    platform::CreateDirectories(SD1.InitialDir);
  } catch (const platform::EInOutError& e) {
    platform::ShowException(e.what());
  }
  // The dialog always starts in the default folder: no earlier choice is proposed.
  SD1.FileName = Proposition;
  for (;;) {
    if (!SD1.Execute()) return false;
    if (!platform::FileExists(SD1.FileName)) break;
    if (platform::MessageDlg(messNomFicExiste, messVoulezEcrase, platform::TMsgDlgType::Confirmation,
                             platform::mbYes | platform::mbNo) != platform::mrNo)
      break;
    SD1.FileName = Proposition;
  }
  NomFichierDeBase = NomFichierATraiter = SD1.FileName;
  NomProbleme = ExtractNomProbleme(SD1.FileName);
  CheminProblemes = platform::ExtractFilePath(SD1.FileName);
  SetCaption("Sudoku : " + NomProbleme);
  return true;
}
