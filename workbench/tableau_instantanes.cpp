// Snapshots: the rule that tells them, and the commands of the menu
// "Points de reprise" that take, reopen and delete them.
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/strtoint.h"
#include "workbench/formquestion.h"
#include "workbench/instantanes.h"
#include "workbench/tableau.h"

bool EstInstantane(const std::string& nom, const std::string& nomProbleme) {
  // A name whose number is a letter was given by hand: it is no snapshot
  // (counted, it would stop the renumbering and every later save).
  return platform::ExtractFileExt(nom) == ".sdqi" && nom.size() >= 7 &&
         nom.compare(0, nom.size() - 7, nomProbleme) == 0 && nom[nom.size() - 6] >= '0' &&
         nom[nom.size() - 6] <= '9';
}

namespace {

// A write cut short (a save, a snapshot or a Save as killed) leaves a hidden
// temporary file, which no later write may ever come to take away: each
// listing of the problem's files removes those of the folder that are stale.
void SupprimerTemporairesOublies(const std::string& dossier, const std::string& nomProbleme) {
  // A problem never saved has neither folder nor files.
  if (dossier.empty() || nomProbleme.empty()) return;
  platform::DeleteStaleTemporaries(dossier);
}

}  // namespace

int32_t CompterInstantanes(const std::string& dossier, const std::string& nomProbleme,
                           const std::string& motif) {
  SupprimerTemporairesOublies(dossier, nomProbleme);
  int32_t n = 0;
  for (const platform::TSearchRec& e : platform::FindFiles(dossier, motif))
    if (!e.Directory && EstInstantane(e.Name, nomProbleme)) ++n;
  return n;
}

std::vector<std::string> Instantanes(const std::string& dossier, const std::string& nomProbleme) {
  SupprimerTemporairesOublies(dossier, nomProbleme);
  std::vector<std::string> noms;
  for (const platform::TSearchRec& e : platform::FindFiles(dossier, nomProbleme + "_*.*"))
    if (!e.Directory && EstInstantane(e.Name, nomProbleme)) noms.push_back(e.Name);
  return noms;
}

std::string NomInstantane(const std::string& dossier, const std::string& nomProbleme, int32_t n) {
  return dossier + nomProbleme + "_" + std::to_string(n) + ".sdqi";
}

std::string TForm1::NomInstantaneProbleme(int32_t n) {
  return NomInstantane(platform::ExtractFilePath(NomFichierDeBase), NomProbleme, n);
}

int32_t TForm1::NombreInstantanes() {
  return CompterInstantanes(platform::ExtractFilePath(NomFichierDeBase), NomProbleme, NomProbleme + "_*.*");
}

void TForm1::RenumeroterInstantanes() {
  const std::string dossier = platform::ExtractFilePath(NomFichierDeBase);
  int32_t plusHaut = 0;
  for (const std::string& nom : Instantanes(dossier, NomProbleme)) {
    // The one character before ".sdqi" is the number.
    const int32_t numero = platform::StrToInt(nom.substr(nom.size() - 6, 1));
    if (numero > plusHaut) plusHaut = numero;
  }
  int32_t suivant = 1;
  for (int32_t i = 1; i <= plusHaut; ++i) {
    if (!platform::FileExists(NomInstantaneProbleme(i))) continue;
    if (i > suivant) platform::RenameFile(NomInstantaneProbleme(i), NomInstantaneProbleme(suivant));
    ++suivant;
  }
}

void TForm1::MenuCreerInstantaneClick() {
  if (NomProbleme.empty()) {
    platform::ShowMessage(messPasEnregistre);
    return;
  }
  const int32_t n = NombreInstantanes();
  if (n >= MaxInstantanes) {
    platform::ShowMessage(messMaxiCliche);
    return;
  }
  NomFichierATraiter = NomInstantaneProbleme(n + 1);
  // The save writes the snapshot, and the counter with its number; the
  // message tells the number only once a file holds it.
  if (!Enregistrer()) return;
  const std::string numero = CptSdqi().Caption();
  platform::ShowMessage("Le cliché a pris le n° " + numero);
  if (FermetureDemandee) Close();
}

void TForm1::MenuOuvrirInstantaneClick() {
  // The snapshot replaces the grid on screen: unsaved changes are asked
  // about first, as Open does; saved, they are one more snapshot to choose.
  if (!QuestionSauvegarde()) return;
  std::string choisi;
  {
    TForm2 question;
    question.SetNomProbleme(NomProbleme);
    question.SetFichierDeBase(NomFichierDeBase);
    question.Tag = ChoixInstantane;
    if (question.ShowModal() != platform::mrOk) return;
    choisi = question.GetFichierAOuvrir();
  }
  if (choisi.empty()) return;
  const std::string aTraiter = NomFichierATraiter;
  NomFichierATraiter = platform::ExtractFilePath(NomFichierDeBase) + choisi + ".sdqi";
  try {
    OuvrirFichier();
  } catch (...) {
    NomFichierATraiter = aTraiter;
    throw;
  }
}

void TForm1::MenuSupprInstantaneClick() {
  const std::string dossier = platform::ExtractFilePath(NomFichierDeBase);
  {
    TForm2 question;
    question.SetNomProbleme(NomProbleme);
    question.SetFichierDeBase(NomFichierDeBase);
    question.Tag = SupprInstantane;
    if (question.ShowModal() == platform::mrOk)
      for (const std::string& nom : question.FicsASuppr) platform::DeleteFile(dossier + nom + ".sdqi");
  }
  // Counted again rather than worked out from the names ticked: a file that
  // could not be deleted is still a snapshot.
  CptSdqi().SetCaption(std::to_string(NombreInstantanes()));
  RenumeroterInstantanes();
}
