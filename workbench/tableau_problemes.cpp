// The File menu's problem commands: New, Open, Save, Correct, Save as and
// Comment, the save question they ask, and the save dialog.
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

void TForm1::MenuNouveauClick() {
  if (!QuestionSauvegarde()) return;
  NomFichierDeBase = NomFichierATraiter = NomProbleme = MemoireMemo = "";
  CorrectionDemandee = false;
  SetCaption("Carrelune");
  ActiverMenusProbleme(false);
  ViderDefaire();
  for (auto& c : tabCase) {
    c->SetIgnorer("");
    c->SetAfficher("");
    c->SetFixe(false);
    c->fonctionAfficher();
  }
  CptSdqi().SetCaption("0");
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
    // This open runs inside the first paint, which lays the window out
    // after it: a file that cannot be read is reported here, and the paint
    // goes on.
    platform::Dispatch([&] { OuvrirProbleme(chemin); });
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
    CptSdqi().SetCaption("0");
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

void TForm1::MenuEnregistrerClick() {
  if (Enregistrer() && FermetureDemandee) Close();
}

void TForm1::MenuCorrigerClick() {
  CorrectionDemandee = true;
  // A problem never saved has no folder, and no snapshot to delete.
  if (!NomFichierDeBase.empty()) {
    const std::string dossier = platform::ExtractFilePath(NomFichierDeBase);
    for (const platform::TSearchRec& e : platform::FindFiles(dossier, NomProbleme + "_*.*"))
      if (!e.Directory && EstInstantane(e.Name, NomProbleme)) platform::DeleteFile(dossier + e.Name);
  }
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
  CptSdqi().SetCaption("0");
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
  const int32_t n = CompterInstantanes(ancienDossier, ancienNom, ancienNom + "_*.*");
  const NomsDuProbleme avant;
  if (!DemanderNomFichier("")) return;
  if (NomFichierDeBase == ancien || platform::SameFile(NomFichierDeBase, ancien)) return;

  const std::string nouveauDossier = platform::ExtractFilePath(NomFichierDeBase);
  std::string echecs;
  // An old file is deleted only once its copy exists: a failed copy must not
  // cost the user the original.
  const bool problemeCopie = platform::CopyFile(ancien, NomFichierDeBase);
  if (!problemeCopie) echecs += "\n" + NomFichierDeBase;
  std::vector<int32_t> copies;
  for (int32_t i = 1; i <= n; ++i) {
    const std::string de = NomInstantane(ancienDossier, ancienNom, i);
    const std::string vers = NomInstantane(nouveauDossier, NomProbleme, i);
    // The same problem name in the same folder: the snapshots are already there.
    if (platform::SameFile(de, vers)) continue;
    if (platform::CopyFile(de, vers)) copies.push_back(i);
    else if (platform::FileExists(de)) echecs += "\n" + vers;
  }
  if (supprimer) {
    if (problemeCopie) platform::DeleteFile(ancien);
    for (const int32_t i : copies) platform::DeleteFile(NomInstantane(ancienDossier, ancienNom, i));
  }
  // Without its problem file under the new name, the problem stays the old one.
  if (!problemeCopie) avant.Restaurer(*this);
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
