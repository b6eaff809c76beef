// Problem and snapshot files: the reader, the writer, and the recent-files
// list with its six menu items.
#include <array>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "workbench/instantanes.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"
#include "workbench/tableau_fichiers_lignes.h"

using namespace parametrage;

namespace {

// Lines of the cells; everything after them in a problem file is its comment.
constexpr size_t NbLignesCases = 81;

// The recent-files list takes the files whose extension is exactly ".sdq".
bool EntreDansMRU(const std::string& chemin) { return platform::ExtractFileExt(chemin) == ".sdq"; }

// The comment belongs to the problem file, whatever its extension is: a file
// read or written under the problem's own name carries it, a snapshot never.
bool EstFichierDuProbleme(const std::string& chemin) { return !chemin.empty() && chemin == NomFichierDeBase; }

void AjouterLigneCase(std::string& texte, const TCase& c, bool donneeSeule) {
  if (donneeSeule && !c.GetFixe()) {
    texte += '\n';
    return;
  }
  texte += c.GetAfficher();
  if (c.GetFixe()) {
    texte += 'i';
  } else {
    for (const char ch : c.GetIgnorer()) (texte += '-') += ch;
  }
  texte += '\n';
}

}  // namespace

// On a grid of givens only, the first cell gets the cursor.
void PlacerCurseurPremiereCaseLibre() {
  CaseActive = 0;
  for (int32_t n = 0; n < 81; ++n) {
    if (!tabCase[size_t(n)]->GetFixe()) {
      CaseActive = n;
      break;
    }
  }
  tabCase[size_t(CaseActive)]->Set_Coordonnees(0, 0);
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
}

void TForm1::OuvrirFichier() {
  const bool probleme = EstFichierDuProbleme(NomFichierATraiter);
  // The whole file is read and checked before the grid changes, so a file
  // that fails half-way leaves the problem on screen as it was.
  const std::vector<std::string> lignes = platform::ReadTextLines(NomFichierATraiter, TailleMaxiProbleme);
  std::array<ContenuCase, 81> cases;
  for (size_t n = 0; n < NbLignesCases; ++n)
    if (n < lignes.size()) cases[n] = LireLigneCase(lignes[n]);

  if (probleme) {
    // The comment is written with a line end after its last CR LF: that
    // empty last line is not part of it, or each edit would add one.
    size_t fin = lignes.size();
    if (fin > NbLignesCases && lignes[fin - 1].empty()) --fin;
    MemoireMemo = "";
    for (size_t i = NbLignesCases; i < fin; ++i) MemoireMemo += lignes[i] + "\r\n";
  }
  // A cell that cannot be drawn (a character that is no digit among its
  // candidates) is reported once the file is read, not half-way: the file
  // itself was read whole.
  std::string erreurDessin;
  for (size_t n = 0; n < 81; ++n) {
    TCase& c = *tabCase[n];
    c.SetIgnorer(cases[n].ignorer);
    c.SetFixe(cases[n].fixe);
    c.SetAfficher(cases[n].afficher);
    try {
      c.fonctionAfficher();
    } catch (const platform::EConvertError& e) {
      if (erreurDessin.empty()) erreurDessin = e.what();
    }
  }
  // A snapshot read keeps the comment in memory: one not yet written to the
  // problem file still has to be.
  if (probleme) CommentaireEnAttente = false;
  ProblemeModifie = CommentaireEnAttente;
  // A file read replaces what a correction was about: the next save must
  // not rewrite this file as if it were the problem being corrected.
  CorrectionDemandee = false;
  // Changes recorded on the former grid would replay onto this one.
  ViderDefaire();
  CheminProblemes = platform::ExtractFilePath(NomFichierATraiter);
  SetCaption("Sudoku : " + NomProbleme);
  ActiverMenusProbleme(true);
  PlacerCurseurPremiereCaseLibre();
  CptSdqi().SetCaption(std::to_string(CompterInstantanes(platform::ExtractFilePath(NomFichierATraiter),
                                                         NomProbleme, NomProbleme + "_*.sdqi")));
  if (EntreDansMRU(NomFichierATraiter)) AjouterMRU(NomFichierATraiter);
  if (!erreurDessin.empty()) platform::ShowException(erreurDessin);
}

std::string TexteProbleme(bool donneesSeules) {
  std::string texte;
  for (const auto& c : tabCase) AjouterLigneCase(texte, *c, donneesSeules);
  if (!MemoireMemo.empty()) texte += MemoireMemo + "\n";
  return texte;
}

void TForm1::EnregistrerFichier() {
  const bool probleme = EstFichierDuProbleme(NomFichierATraiter);
  std::string texte;
  // A problem file keeps its comment when it is rewritten.
  if (probleme) {
    texte = TexteProbleme(false);
  } else {
    for (const auto& c : tabCase) AjouterLigneCase(texte, *c, false);
  }
  VerifierTailleProbleme(NomFichierATraiter, texte);
  platform::WriteTextFile(NomFichierATraiter, texte);

  ActiverMenusProbleme(true);
  if (probleme) CommentaireEnAttente = false;
  ProblemeModifie = CommentaireEnAttente;
  CorrectionDemandee = false;
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
  PlacerCurseurPremiereCaseLibre();
  if (EntreDansMRU(NomFichierATraiter)) AjouterMRU(NomFichierATraiter);
}

void TForm1::ActiverMenusProbleme(bool Actifs) {
  Menu("MenuEdition").SetEnabled(Actifs);
  Menu("MenuJeu").SetEnabled(Actifs);
  Menu("MenuReprise").SetEnabled(Actifs);
}

void TForm1::AjouterMRU(const std::string& p) {
  size_t k = MRU.size() - 1;
  for (size_t i = 0; i < MRU.size(); ++i) {
    if (MRU[i] == p) {
      k = i;
      break;
    }
  }
  for (size_t j = k; j >= 1; --j) MRU[j] = MRU[j - 1];
  MRU[0] = p;
  AfficherMRU();
  // The list is a convenience: a settings store that cannot be written is
  // reported, and the read or write that put this file first still stands.
  try {
    MiseAJourRegistreMRU();
  } catch (const platform::Exception& e) {
    platform::ShowException(e.what());
  }
}

void TForm1::AfficherMRU() {
  for (int i = 0; i < 6; ++i) {
    const std::string& p = MRU[size_t(i)];
    if (!p.empty()) MenuMRU(i).SetCaption(ExtractNomProbleme(p));
    MenuMRU(i).SetVisible(!p.empty());
  }
}

void TForm1::OuvrirProbleme(const std::string& Chemin) {
  const std::string base = NomFichierDeBase, aTraiter = NomFichierATraiter, nom = NomProbleme;
  NomFichierDeBase = NomFichierATraiter = Chemin;
  NomProbleme = ExtractNomProbleme(Chemin);
  try {
    OuvrirFichier();
  } catch (...) {
    // The problem on screen is still the former one: so are its names, or
    // its next save would go under the name of the file that failed.
    NomFichierDeBase = base;
    NomFichierATraiter = aTraiter;
    NomProbleme = nom;
    throw;
  }
}

void TForm1::MenuMRUClick(int NumMru) {
  const std::string p = MRU[size_t(NumMru)];
  if (!platform::FileExists(p)) {
    platform::ShowMessage(messFicNotFound);
    return;
  }
  // The file read replaces the grid on screen: unsaved changes are asked
  // about first, as Open does.
  if (!QuestionSauvegarde()) return;
  OuvrirProbleme(p);
}

void TForm1::MenuMRU0Click() { MenuMRUClick(0); }
void TForm1::MenuMRU1Click() { MenuMRUClick(1); }
void TForm1::MenuMRU2Click() { MenuMRUClick(2); }
void TForm1::MenuMRU3Click() { MenuMRUClick(3); }
void TForm1::MenuMRU4Click() { MenuMRUClick(4); }
void TForm1::MenuMRU5Click() { MenuMRUClick(5); }
