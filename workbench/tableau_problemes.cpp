// The File menu's problem commands: New, Open, Save, Correct, Save as and
// Comment, the save question they ask, and the save dialog.
#include <algorithm>
#include <array>
#include <functional>
#include <utility>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/noms.h"
#include "workbench/formquestion.h"
#include "workbench/instantanes.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"
#include "workbench/tableau_fichiers_lignes.h"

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
  CorrectionDemandee = CommentaireEnAttente = false;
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
    // The digits typed so far are the problem's givens now: undoing one
    // would take a given away.
    ViderDefaire();
    if (correction) {
      SupprimerInstantanesCorriges();
    } else {
      SupprimerAnciensInstantanes();
    }
    CptSdqi().SetCaption(std::to_string(NombreInstantanes()));
    return true;
  }
  // A snapshot beside no problem file belongs to no problem: the work stays
  // on screen, still to be saved, and Save as can give it a file again.
  if (!platform::FileExists(NomFichierDeBase))
    throw platform::EInOutError("Le fichier du problème « " + platform::NomAffiche(NomFichierDeBase) +
                                " » n'existe plus : rien n'a été enregistré.\n"
                                "Enregistrez le problème sous un nom (Enregistrer sous) pour garder votre travail.");
  if (CommentaireEnAttente) EcrireCommentaire();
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
      throw platform::EInOutError("Le cliché « " + platform::NomAffiche(NomInstantaneProbleme(c + 1)) +
                                  " » existe déjà : il n'est pas remplacé.");
  }
  NomFichierATraiter = NomInstantaneProbleme(c + 1);
  EnregistrerFichier();
  CptSdqi().SetCaption(std::to_string(c + 1));
  return true;
}

void TForm1::SupprimerInstantanes(const std::vector<std::string>& chemins, const std::string& pourquoi) {
  std::string restes;
  for (const std::string& chemin : chemins)
    if (!platform::DeleteFile(chemin) && platform::FileExists(chemin)) restes += "\n" + platform::NomAffiche(chemin);
  // The problem file is written: the save stands, but a snapshot left
  // behind would be taken for one of this problem.
  if (!restes.empty()) platform::ShowException(pourquoi + " et n'ont pas pu être supprimés :" + restes);
}

void TForm1::SupprimerInstantanesCorriges() {
  const std::string dossier = platform::ExtractFilePath(NomFichierDeBase);
  std::vector<std::string> chemins;
  for (const std::string& nom : Instantanes(dossier, NomProbleme)) chemins.push_back(dossier + nom);
  SupprimerInstantanes(chemins, "Ces instantanés ne correspondent plus au problème corrigé");
}

void TForm1::SupprimerAnciensInstantanes() {
  const std::vector<std::string> chemins = std::move(InstantanesDuNomChoisi);
  InstantanesDuNomChoisi.clear();
  SupprimerInstantanes(chemins, "Ces instantanés d'un ancien problème de ce nom ne correspondent pas au nouveau");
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

std::function<void(const std::string&)> AvantCopieEnregSous;

namespace {

std::string Liste(const std::vector<std::string>& chemins) {
  std::string r;
  for (const std::string& c : chemins) r += "\n" + platform::NomAffiche(c);
  return r;
}

}  // namespace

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
  if (!DemanderNomFichier("", ancien)) return;
  // Every file of the new name was named in the question; the copy replaces
  // or removes each of them itself.
  InstantanesDuNomChoisi.clear();
  if (NomFichierDeBase == ancien || platform::SameFile(NomFichierDeBase, ancien)) {
    // Nothing to copy: the problem keeps the names under which its
    // snapshots are found, whatever other name reached its file.
    avant.Restaurer(*this);
    return;
  }
  const std::string nouveau = NomFichierDeBase;
  const std::string nouveauDossier = platform::ExtractFilePath(nouveau);

  // The reader takes a ".sdqi" file for a snapshot (no comment, no recent
  // entry), and overwriting one costs its problem a snapshot.
  if (platform::ExtractFileExt(nouveau) == ".sdqi") {
    avant.Restaurer(*this);
    platform::ShowMessage("« " + platform::NomAffiche(nouveau) + " » est le nom d'un cliché : un problème ne s'enregistre pas sous ce nom.\n" +
                          "Rien n'a été copié ni supprimé.");
    return;
  }

  // What the copy is made of: each old file and the path of its copy, the
  // snapshots first and the problem file last.
  std::vector<std::pair<std::string, std::string>> copies;
  for (const std::string& nom : instantanes)
    copies.emplace_back(ancienDossier + nom, nouveauDossier + NomProbleme + nom.substr(ancienNom.size()));
  copies.emplace_back(ancien, nouveau);
  // Snapshots that the problem overwritten had beyond those: they would pass
  // for snapshots of the copy.
  std::vector<std::string> enTrop;
  for (const std::string& nom : Instantanes(nouveauDossier, NomProbleme)) {
    const std::string chemin = nouveauDossier + nom;
    if (std::none_of(copies.begin(), copies.end(), [&](const auto& c) { return c.second == chemin; }))
      enTrop.push_back(chemin);
  }

  // A copy written over one of the old files would read it after it was
  // overwritten, or delete it with the old ones: nothing may be lost.
  std::vector<std::string> cibles = enTrop;
  for (const auto& c : copies) cibles.push_back(c.second);
  for (const auto& c : copies)
    for (const std::string& cible : cibles)
      if (c.first == cible || platform::SameFile(c.first, cible)) {
        avant.Restaurer(*this);
        platform::ShowMessage("Le problème ne peut pas être enregistré sous « " + platform::NomAffiche(nouveau) +
                              " » : sa copie écraserait « " + platform::NomAffiche(c.first) +
                              " », un fichier du problème « " + platform::NomAffiche(ancienNom) + " ».\n" +
                              "Rien n'a été copié ni supprimé.");
        return;
      }

  // Every copy is written whole and flushed under a hidden name first: a
  // failure, or a kill, before they all are leaves no file under the new
  // name, and the old files are not touched. A problem file gone since it
  // was read (another program moved or deleted it) is made again from the
  // givens on screen and the comment: all that it held.
  std::vector<platform::StagedFile> ecrites;
  try {
    for (const auto& [de, vers] : copies) {
      if (AvantCopieEnregSous) AvantCopieEnregSous(vers);
      const bool refait = de == ancien && !platform::FileExists(ancien);
      ecrites.emplace_back(vers, refait ? TexteProbleme(true) : platform::ReadFileBytes(de, TailleMaxiProbleme));
    }
  } catch (const platform::EInOutError& e) {
    ecrites.clear();
    avant.Restaurer(*this);
    throw platform::EInOutError("Le problème n'a pas pu être copié sous « " + platform::NomAffiche(nouveau) + " » :\n" + e.what() +
                                "\nRien n'a été copié ni supprimé : le problème reste « " + platform::NomAffiche(ancienNom) + " ».");
  }

  // Put in place, the problem file last, so that the copy is a problem only
  // once all of it is there.
  std::vector<std::string> perdus;
  for (const std::string& chemin : enTrop)
    if (platform::DeleteFile(chemin)) perdus.push_back(chemin);
  std::vector<platform::StagedFile*> ordre;
  std::vector<bool> remplace;
  for (platform::StagedFile& f : ecrites) {
    ordre.push_back(&f);
    remplace.push_back(platform::FileExists(f.Path()));
  }
  try {
    platform::CommitAll(ordre);
  } catch (const platform::EInOutError& e) {
    std::vector<std::string> restees;
    for (size_t i = 0; i < ecrites.size(); ++i) {
      if (!ecrites[i].Committed()) continue;
      if (remplace[i]) perdus.push_back(ecrites[i].Path());
      if (!platform::DeleteFile(ecrites[i].Path())) restees.push_back(ecrites[i].Path());
    }
    ecrites.clear();
    avant.Restaurer(*this);
    std::string message = "Le problème n'a pas pu être copié sous « " + platform::NomAffiche(nouveau) + " » :\n" + e.what() +
                          "\nLe problème reste « " + platform::NomAffiche(ancienNom) + " », ses fichiers n'ont pas été touchés.";
    if (!perdus.empty()) message += "\nCes fichiers qu'elle remplaçait sont perdus :" + Liste(perdus);
    if (!restees.empty()) message += "\nCes copies incomplètes n'ont pas pu être retirées :" + Liste(restees);
    throw platform::EInOutError(message);
  }

  // The old files go only now that the whole copy is on disk.
  std::vector<std::string> gardes;
  if (supprimer)
    for (const auto& c : copies)
      if (!platform::DeleteFile(c.first) && platform::FileExists(c.first)) gardes.push_back(c.first);
  CptSdqi().SetCaption(std::to_string(NombreInstantanes()));
  if (!gardes.empty())
    throw platform::EInOutError("Le problème a été copié sous « " + platform::NomAffiche(nouveau) +
                                " », mais ces anciens fichiers n'ont pas pu être supprimés :" + Liste(gardes));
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
  EcrireCommentaire();
}

void TForm1::EcrireCommentaire() {
  // Until the comment is on disk it is a change like any other: a close or
  // a new problem asks before dropping it, and the next save writes it.
  const bool modifie = ProblemeModifie;
  CommentaireEnAttente = true;
  ProblemeModifie = true;
  // The cells on disk are kept, not those on screen: this command saves no grid.
  const std::vector<std::string> lignes = platform::ReadTextLines(NomFichierDeBase, TailleMaxiProbleme);
  std::string texte;
  for (size_t i = 0; i < 81; ++i) texte += (i < lignes.size() ? lignes[i] : std::string()) + "\n";
  // An emptied comment is taken out of the file too.
  if (!MemoireMemo.empty()) texte += MemoireMemo + "\n";
  VerifierTailleProbleme(NomFichierDeBase, texte);
  platform::WriteTextFile(NomFichierDeBase, texte);
  CommentaireEnAttente = false;
  ProblemeModifie = modifie;
}

bool TForm1::DemanderNomFichier(const std::string& Proposition, const std::string& Actuel) {
  InstantanesDuNomChoisi.clear();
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
  // The current problem's own files are not replaced by its Save as: it
  // copies nothing onto its own file, and refuses to copy onto its snapshots.
  std::vector<std::string> siens;
  if (!Actuel.empty()) {
    siens.push_back(Actuel);
    const std::string dossier = platform::ExtractFilePath(Actuel);
    for (const std::string& nom : Instantanes(dossier, ExtractNomProbleme(Actuel))) siens.push_back(dossier + nom);
  }
  const auto sien = [&](const std::string& chemin) {
    return std::any_of(siens.begin(), siens.end(),
                       [&](const std::string& s) { return chemin == s || platform::SameFile(chemin, s); });
  };
  std::vector<std::string> instantanes;
  for (;;) {
    if (!SD1.Execute()) return false;
    const std::string& choisi = SD1.FileName;
    // A problem written under this name replaces its file and does away
    // with the snapshots of that name, which would otherwise be taken for
    // its own: the question names every one of them.
    instantanes.clear();
    const std::string dossier = platform::ExtractFilePath(choisi);
    if (!sien(choisi))
      for (const std::string& nom : Instantanes(dossier, ExtractNomProbleme(choisi)))
        if (!sien(dossier + nom)) instantanes.push_back(dossier + nom);
    const bool existe = platform::FileExists(choisi);
    if (instantanes.empty()) {
      if (!existe) break;
      if (platform::MessageDlg(messNomFicExiste, messVoulezEcrase, platform::TMsgDlgType::Confirmation,
                               platform::mbYes | platform::mbNo) != platform::mrNo)
        break;
    } else {
      std::string liste;
      if (existe) liste += "\n" + platform::NomAffiche(choisi);
      for (const std::string& chemin : instantanes) liste += "\n" + platform::NomAffiche(chemin);
      if (platform::MessageDlg(existe ? messNomFicExiste : "Des clichés de ce nom existent déjà",
                               "Ces fichiers seront remplacés ou supprimés :" + liste + "\nVoulez-vous les écraser ?",
                               platform::TMsgDlgType::Confirmation, platform::mbYes | platform::mbNo) == platform::mrYes)
        break;
    }
    SD1.FileName = Proposition;
  }
  InstantanesDuNomChoisi = instantanes;
  NomFichierDeBase = NomFichierATraiter = SD1.FileName;
  NomProbleme = ExtractNomProbleme(SD1.FileName);
  CheminProblemes = platform::ExtractFilePath(SD1.FileName);
  SetCaption("Sudoku : " + NomProbleme);
  return true;
}
