// The download-grids command: the saved source of a puzzle page becomes a new
// problem, through the site table and the grid loader it names.
#include <array>
#include <climits>
#include <cstring>
#include <exception>

#include "gridloading.h"
#include "platform/dialogs.h"
#include "platform/noms.h"
#include "platform/dynlib.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "workbench/fetchini.h"
#include "workbench/parametrage.h"
#include "workbench/support.h"
#include "workbench/tableau.h"

using namespace parametrage;

namespace {

constexpr int32_t TailleResultat = 400;
// The reply's cells are at 0, 2, ..., 160, a comma after each; the name follows.
constexpr size_t DebutNomPropose = 162;

const char* const NomNavigateurSpecial = "Navigateur.exe";
const char* const NomFichierTransfert = "StockeSource.ini";
const char* const MotAnnulation = "Annulation";
// A saved page far larger than any puzzle page is refused before it is read.
constexpr size_t TailleMaxiPage = size_t(64) << 20;
// The transfer file holds one path.
constexpr size_t TailleMaxiTransfert = size_t(64) << 10;

// The path of the saved page, from the special browser or the open dialog;
// false when the command is to end (a message already shown, or none due).
bool ObtenirPage(TForm1& f, std::string& page) {
  const std::string navigateur = DossierApplication + NomNavigateurSpecial;
  const std::string transfert = DossierDocuments + NomFichierTransfert;
  bool viaNavigateur = false;
  if (platform::FileExists(navigateur)) {
    const int r =
        platform::QuestionDlg(messUtilNavSpec, messVoulezNavSpec, platform::TMsgDlgType::Confirmation,
                              {{"Oui", platform::mrYes}, {"Non", platform::mrNo}, {"Annulez", platform::mrCancel}});
    if (r == platform::mrCancel) return false;
    viaNavigateur = r == platform::mrYes;
  }
  // The transfer file lives in the documents folder, which a new account
  // may not have yet: the browser or the dialog's choice is written there.
  platform::CreateDirectories(DossierDocuments);
  if (viaNavigateur) {
    // The browser hands the page over in the transfer file; a wait that did
    // not see it end leaves nothing to read.
    if (!platform::ExecuteAndWait(navigateur, {})) return false;
  } else {
    // The page saved by a browser is an .html as often as a .txt.
    f.OD1.Filter = "Fichiers texte|*.txt|Pages web|*.htm;*.html";
    f.OD1.DefaultExt = "*.txt";
    f.OD1.Title = "Ouvrir le fichier code source de la page";
    // Left unset, the chooser would open on its list of recent files, which
    // loses a typed path; an earlier Open's folder is kept.
    if (f.OD1.InitialDir.empty()) f.OD1.InitialDir = DossierDocuments;
    if (!f.OD1.Execute()) return false;
    if (!platform::FileExists(f.OD1.FileName)) {
      platform::ShowMessage(platform::NomAffiche(f.OD1.FileName) + " : " + messFicNotFound);
      return false;
    }
    platform::WriteTextFile(transfert, f.OD1.FileName + "\n");
  }
  if (!platform::FileExists(transfert)) {
    platform::ShowMessage(platform::NomAffiche(DossierDocuments + NomFichierTransfert) + " : " + messFicNotFound);
    return false;
  }
  const std::vector<std::string> lignes = platform::ReadTextLines(transfert, TailleMaxiTransfert);
  page = lignes.empty() ? std::string() : lignes.front();
  return page != MotAnnulation && platform::FileExists(page);
}

// Whether the signature occurs in the page, in time linear in the page
// whatever the signature: a long signature against a large page must not
// hold the program.
bool Contient(const std::string& texte, const std::string& signature) {
  return memmem(texte.data(), texte.size(), signature.data(), signature.size()) != nullptr;
}

// The first record of the site table whose signature occurs in the page.
void ChercherSite(const std::string& texte, std::string& titre, std::string& lib) {
  titre.clear();
  lib.clear();
  const std::string chemin = FichierSupport("carrelune.ini");
  // The reader's own word for a missing table names no file: the user is
  // told which one was looked for.
  if (!platform::FileExists(chemin)) {
    platform::ShowMessage(platform::NomAffiche(chemin) + " : " + messFicNotFound);
    return;
  }
  TIniFetching table(chemin, 3, {"signature", "titre", "lib"});
  try {
    while (table.FetchNext()) {
      const std::string signature = table.GetValueByName("signature");
      if (!signature.empty() && Contient(texte, signature)) {
        titre = table.GetValueByName("titre");
        lib = table.GetValueByName("lib");
        return;
      }
    }
  } catch (const std::exception& e) {
    platform::ShowMessage(e.what());
  }
}

// The grid reply for the page; false when the library could not give one
// (its message shown). The library is open for this call only.
bool AppelerBibliotheque(const std::string& lib, const std::string& texte, const std::string& titre,
                         std::array<char, TailleResultat>& Resultat) {
  platform::TDynLib bibliotheque(lib);
  if (!bibliotheque.Loaded()) {
    // The name comes from the site table, a file the user edits by hand.
    platform::ShowMessage(platform::NomAffiche(lib) + " : " + messLibraryNotFnd);
    return false;
  }
  const auto gridLoading = reinterpret_cast<PGrid>(bibliotheque.GetProcedureAddress("gridLoading"));
  if (!gridLoading) {
    bibliotheque.Unload();
    platform::ShowMessage(messGridLoadingNotFnd);
    return false;
  }
  // The loader takes 32-bit lengths; a page beyond that is read up to it.
  const int32_t longueur = texte.size() > size_t(INT32_MAX) ? INT32_MAX : int32_t(texte.size());
  // A library that throws must be done with its exception (whose code and
  // text live in the library) before it is unloaded.
  bool echec = false;
  std::string raison;
  try {
    gridLoading(texte.data(), longueur, titre.data(), int32_t(titre.size()), Resultat.data(), TailleResultat - 1);
  } catch (const std::exception& e) {
    echec = true;
    raison = e.what();
  } catch (...) {
    echec = true;
  }
  bibliotheque.Unload();
  if (echec) {
    platform::ShowMessage(platform::NomAffiche(lib) + " : gridLoading a échoué" +
                          (raison.empty() ? std::string() : " (" + platform::NomAffiche(raison) + ")") +
                          " : abandon");
    return false;
  }
  return true;
}

// A byte no text the user could see holds: a line end, a tab, DEL and the
// like.
bool Controle(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

// Whether a reply character, as a cell line, reads back as itself: a line
// end would split the line, and "i" and "-" are the file's own marks.
bool CaractereEnregistrable(char c) { return !Controle(c) && c != 'i' && c != '-'; }

// The first cell of the reply whose character a problem file cannot hold;
// -1 when there is none.
int32_t CaseNonEnregistrable(const std::array<char, TailleResultat>& Resultat) {
  for (size_t n = 0; n < 81; ++n)
    if (!CaractereEnregistrable(Resultat[2 * n])) return int32_t(n);
  return -1;
}

bool GrilleVide(const std::array<char, TailleResultat>& Resultat) {
  if (Resultat[0] == '\0') return true;
  for (size_t n = 0; n < 81; ++n)
    if (Resultat[2 * n] != '0') return false;
  return true;
}

}  // namespace

void TForm1::MenuTelechargerClick() {
  if (!QuestionSauvegarde()) return;
  ProblemeModifie = false;

  std::array<char, TailleResultat> Resultat;
  Resultat.fill('\0');
  std::string page;
  if (!ObtenirPage(*this, page)) return;
  const std::string texte = platform::ReadFileBytes(page, TailleMaxiPage);

  std::string titre, lib;
  ChercherSite(texte, titre, lib);
  if (lib.empty()) {
    platform::ShowMessage(messPageInconnue);
    return;
  }
  if (!AppelerBibliotheque(lib, texte, titre, Resultat)) return;
  if (GrilleVide(Resultat)) {
    platform::ShowMessage(messEmptyGrid);
    return;
  }
  // Saved, such a cell would read back as another grid: nothing is taken.
  if (const int32_t n = CaseNonEnregistrable(Resultat); n >= 0) {
    platform::ShowMessage("La case Lig" + std::to_string(n / 9 + 1) + "Col" + std::to_string(n % 9 + 1) +
                          " de la grille reçue contient « " +
                          platform::NomAffiche(std::string(1, Resultat[2 * size_t(n)])) +
                          " », qu'un fichier de problème ne peut pas garder : abandon");
    return;
  }

  {
    CurseurMasque curseur;
    for (size_t n = 0; n < 81; ++n) {
      TCase& c = *tabCase[n];
      const char ch = Resultat[2 * n];
      c.SetIgnorer("");
      c.SetFixe(ch != '0');
      c.SetAfficher(ch == '0' ? std::string() : std::string(1, ch));
      c.fonctionAfficher();
    }
  }
  // What the ring recorded was done on the former problem: undone here it
  // would write the former digits into this one.
  ViderDefaire();
  // The grid on screen is a new problem now: no name of the former one may
  // stay on it, or its next save would write this grid into the former
  // problem's files.
  const std::string cheminAvant = CheminProblemes;
  DevenirProblemeNouveau();

  size_t fin = DebutNomPropose;
  while (fin < Resultat.size() && Resultat[fin] != '\0') ++fin;
  std::string nom = SupprEspaces(std::string(Resultat.data() + DebutNomPropose, fin - DebutNomPropose));
  // The name comes from the page: it may name a file, never a folder, and
  // may not hide what is written: no control character (it goes into the
  // caption and the settings), none that cannot be seen or that turns the
  // text round, and no extension of its own, so the file is the problem file
  // shown, ".sdq" added by the dialog.
  nom = platform::ReplaceInvisibleCharacters(nom, '-');
  for (char& c : nom)
    if (c == '/' || c == '.') c = '-';
  if (!DemanderNomFichier(nom)) return;

  try {
    EnregistrerFichier();
  } catch (...) {
    // Nothing was written: the new grid stays on screen, a new problem
    // still, and the next save is its first one.
    DevenirProblemeNouveau();
    CheminProblemes = cheminAvant;
    throw;
  }
  SupprimerAnciensInstantanes();
  CptSdqi().SetCaption(std::to_string(NombreInstantanes()));

  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
  PlacerCurseurPremiereCaseLibre();
}
