// The main window: the grid of 81 cells, its menus, and the state of the
// workbench that every command reads and writes.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/printer.h"
#include "workbench/classetcase.h"
#include "workbench/reglages.h"
#include "workbench/tableau_touches.h"

// One undo entry.
struct TDefaire {
  uint8_t TypDefaire = 0;
  uint8_t CaseDefaire = 0;
  uint8_t ChiffreDefaire = 0;
  uint8_t nbCasesADefaire = 0;
  std::vector<uint8_t> CasesADefaire;
};

constexpr int MaxDefaire = 20;

// One cell's contents carried across a rebuild of the grid.
struct TTempoCase {
  std::string Afficher;
  std::string Ignorer;
  std::string Couleur;
  bool Fixe = false;
};

class TForm1;

// Results of the end-of-game verification.
constexpr int32_t TermineOui = 0;
constexpr int32_t ErreurNonTermine = 1;
constexpr int32_t ErreurPasLaSolution = 2;

// Region kinds of the n-tuple search, and its two tests.
constexpr int32_t EnLigne = 1;
constexpr int32_t EnColonne = 2;
constexpr int32_t EnSecteur = 3;
constexpr int32_t TypeRechercheNPA = 1;
constexpr int32_t TypeRechercheTSDLC = 2;
constexpr int32_t limAffCoul = 4;

// A cell named in a message: its row, then messACol, then its column.
inline constexpr char messACol[] = "Col";

// Messages of the file commands.
inline constexpr char messFicNotFound[] = "Fichier non trouvé";
inline constexpr char messPbModifie[] = "Le problème a été modifié";
inline constexpr char messVoulezEnreg[] = "Voulez-vous enregistrer les modifications ?";
inline constexpr char messMaxiCliche[] = "Nombre maxi d'instantanés atteint";
inline constexpr char messRenommage[] = "Renommage du problème";
inline constexpr char messSupprAncien[] = "Renommer avec suppression de l'ancien ?";
inline constexpr char messNomFicExiste[] = "Un fichier de ce nom existe déjà";
inline constexpr char messVoulezEcrase[] = "Voulez-vous l'écraser ?";
inline constexpr char messPasEnregistre[] = "Le problème n'a pas été enregistré";

// A problem has at most this many snapshots.
constexpr int32_t MaxInstantanes = 9;

// Messages of the download-grids command.
inline constexpr char messPageInconnue[] = "Page inconnue --> pas de scanner pour ce site";
inline constexpr char messLibraryNotFnd[] = "Fichier Library non trouvée";
inline constexpr char messGridLoadingNotFnd[] = "gridLoading non trouvée dans le fichier Library";
inline constexpr char messEmptyGrid[] = "La grille est vide : abandon";
inline constexpr char messUtilNavSpec[] = "Utilisation du navigateur spécial";
inline constexpr char messVoulezNavSpec[] =
    "OUI=Vous voulez utiliser le navigateur spécial\n\r"
    "NON=Le code source de la page web est déjà enregistré\n\r"
    "(Voir le Mode d'emploi)";

// --- Process-wide state of the main window ----------------------------------
extern TForm1* Form1;
extern std::array<std::unique_ptr<TCase>, 81> tabCase;
extern int32_t CaseActive;
extern std::string DossierApplication, DossierDocuments, DossierUtilisateur, LigneCommande;
extern int32_t MargeGauche, MargeHaute;
extern bool PremierAffichage, PremiereCreation;
extern bool FermetureDemandee, CorrectionDemandee;
// The comment in memory has not reached the problem file (its write failed):
// the problem counts as modified until a save writes it.
extern bool CommentaireEnAttente;
extern bool Exclamation, GererPlus, GererMoins, GererNTuples;
extern std::string NomFichierDeBase, NomFichierATraiter, NomProbleme, MemoireMemo;
extern std::array<TDefaire, MaxDefaire> ADefaire;
extern int32_t nbADefaire;
// The n-tuple groups of the region being coloured.
extern std::array<std::array<int32_t, 9>, 4> tabAffCoulChiff;
extern std::array<std::array<int32_t, 9>, 4> tabAffCoulCases;
extern int32_t nbAffCoul;

// Hides the current cell's cursor while a command rewrites cells, and shows
// it again at the end, also when an unreadable cell stops the command.
class CurseurMasque {
public:
  CurseurMasque() { tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff); }
  ~CurseurMasque() { tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn); }
  CurseurMasque(const CurseurMasque&) = delete;
  CurseurMasque& operator=(const CurseurMasque&) = delete;
};

// The printed page's layout, in printer pixels, from the print settings.
namespace impression {
struct TRect {
  int32_t Left, Top, Right, Bottom;  // right and bottom excluded
};
// The grid's left edge on a page W pixels wide: centred, and when the two
// margins cannot be equal the left one is the larger by one pixel.
int32_t MargeGauche(int32_t W);
// The top-left corner of cell n's inner square, the grid's edge at (Mg, Mh).
void OrigineCase(int32_t n, int32_t Mg, int32_t Mh, int32_t& x, int32_t& y);
// The top-left corner of the candidate digit d (1 to 9), w x h pixels, in
// the 3 x 3 layout of the inner square whose corner is at (x0, y0).
void PositionPetitChiffre(int32_t d, int32_t w, int32_t h, int32_t x0, int32_t y0, int32_t& x,
                          int32_t& y);
// The 20 bars of the grid, in the order they are drawn.
std::array<TRect, 20> BarresDeLaGrille(int32_t Mg, int32_t Mh);
}  // namespace impression

// The names of the current problem, kept before a command renames it, so
// that a failed write can leave it as it was.
struct NomsDuProbleme {
  NomsDuProbleme();
  void Restaurer(TForm1& f) const;
  std::string base, aTraiter, nom, chemin, titre;
};

// Run by Save as before it writes each copy (under its hidden temporary
// name), with the path the copy will have; empty in the program. Tests look
// there at the disk as a kill at that moment would leave it, or throw
// platform::EInOutError to make that copy fail.
extern std::function<void(const std::string& copie)> AvantCopieEnregSous;

// Gives the cursor, at its start, to the first cell that is not a given.
void PlacerCurseurPremiereCaseLibre();

// The problem file's text for the grid on screen and the comment in memory:
// every cell as it stands, or its givens only (what a problem file holds).
std::string TexteProbleme(bool donneesSeules);

class TForm1 : public platform::TForm {
public:
  // Builds the window from its form resource; building it runs FormCreate.
  TForm1();
  ~TForm1() override;

  // Window events.
  void FormCreate();
  void FormActivate();
  void FormShow();
  void FormResize();
  void FormPaint();
  bool FormCloseQuery();
  void FormDestroy();
  bool FormKeyDown(uint16_t Key, platform::TShiftState Shift);

  // Grid layout and labels.
  void AfficherGrille();
  void PreparerEtiquettes();
  void procAfficherLettresChiffres();
  void procEffacerLettresChiffres();
  void Set_Modifie();
  static std::string GetUserPath();
  void CaseMouseDown(platform::TImage& Sender, platform::TMouseButton Button,
                     platform::TShiftState Shift, int32_t X, int32_t Y);

  // Settings store (reglages.h).
  bool CreerRegistre() { return parametrage::CreerRegistre(); }
  void ChargerRegistre() { parametrage::ChargerRegistre(); }
  void MiseAJourRegistre() { parametrage::MiseAJourRegistre(); }
  void MiseAJourRegistreMRU() { parametrage::MiseAJourRegistreMRU(); }

  // Key translation table (tableau_touches.h).
  static void CreerTabloTouches() { touches::CreerTabloTouches(); }
  static void quicksort(TTableTouches& TableauOriginal, TTableTouches& TableauInterne, int32_t l, int32_t r) {
    touches::quicksort(TableauOriginal, TableauInterne, l, r);
  }
  static int32_t dichotoWord(const TTableTouches& tablo, uint16_t achercher) {
    return touches::dichotoWord(tablo, achercher);
  }

  // Solving aids.
  using TListeCases = std::array<int32_t, 9>;
  static void LesCasesDeLaLigne(int32_t Ligne, TListeCases& ch);
  static void LesCasesDeLaColonne(int32_t Colonne, TListeCases& ch);
  static void LesCasesDuSecteur(int32_t Secteur, TListeCases& ch);
  static void LesCasesDeLaLigneDUneCase(int32_t LaCase, TListeCases& ch);
  static void LesCasesDeLaColonneDUneCase(int32_t LaCase, TListeCases& ch);
  static void LesCasesDuSecteurDUneCase(int32_t LaCase, TListeCases& ch);
  std::string ChiffresNonVisibles(int32_t LaCase);
  std::string ChiffresNonVisiblesExcl(int32_t LaCase);
  bool RechercherSiYaDesSequentiels();
  // The guard of the candidates, n-tuple and one-digit highlight commands:
  // true (after telling the user) when they must not run.
  bool RefusSequentiel();
  int32_t VerifierTermine();
  bool CntlCasesOntUnSeulChiffre();
  bool CntlPasDoublonsChiffres();
  void ChiffreNClick(const platform::TMenuItem& Sender);

  // N-tuples.
  void NTuples(int32_t sens);
  bool TrouverLesNTuples(int32_t typeRecherche, TListeCases& Cases);
  bool NullePartAilleurs(std::vector<int32_t> ChiffresATester, TListeCases& Cases);
  bool ToutSeulsDansLeurCase(std::vector<int32_t> ChiffresATester, TListeCases& Cases);
  void AfficherCouleurs(TListeCases listeCase);
  static int32_t Dans(const TListeCases& tabl, int32_t ch);

  // Undo ring.
  void FillDefaire(uint8_t Typ, uint8_t Chif, uint8_t LaCase, const std::vector<uint8_t>& ListeCases);
  void ViderDefaire();
  int32_t CompterCasesA1();
  int32_t CollecterCasesA1(std::vector<uint8_t>& ListeCases);
  bool ComparerCasesA1(const std::vector<uint8_t>& ListeCases);
  void DefaireChiffre(uint8_t Typ, uint8_t Chif, uint8_t LaCase);

  static std::string ExtractNomProbleme(const std::string& FileName);
  static std::string SupprEspaces(const std::string& Origine);

  // Problem and snapshot files.
  void OuvrirFichier();
  void EnregistrerFichier();
  // Puts a problem file first in the recent-files list, shows and stores it.
  void AjouterMRU(const std::string& p);
  // The six recent-files items, from MRU.
  void AfficherMRU();
  // The menus that need a problem read or written: "Edition", "Jeu", "Points de reprise".
  void ActiverMenusProbleme(bool Actifs);
  // Opens a problem file, keeping the former names when it cannot be read.
  void OuvrirProbleme(const std::string& Chemin);
  // Asks whether to save unsaved changes first; false when the command must
  // stop ("Annuler", or "Oui" and the save did not write a file).
  bool QuestionSauvegarde();
  // The save command without the closing it may ask for: true when it wrote a file.
  bool Enregistrer();
  // `Actuel`, when not empty, is the problem file that a Save as copies:
  // choosing it again replaces none of its files.
  bool DemanderNomFichier(const std::string& Proposition, const std::string& Actuel = "");
  // The snapshots that the name last accepted in the save dialog already had
  // (another problem's, named to the user in its question): a new problem
  // written under that name removes them (SupprimerAnciensInstantanes).
  std::vector<std::string> InstantanesDuNomChoisi;
  void SupprimerAnciensInstantanes();
  // Writes the comment in memory under the cell lines of the problem file on
  // disk; a write that fails leaves the comment pending.
  void EcrireCommentaire();
  // The grid on screen becomes a problem never saved: no names, no comment,
  // no correction under way, the caption and menus of a new problem.
  void DevenirProblemeNouveau();
  // Deletes the snapshots of the problem just rewritten by a correction:
  // they no longer fit its givens.
  void SupprimerInstantanesCorriges();
  // Deletes these files, and reports in one box those that stay, after `pourquoi`.
  static void SupprimerInstantanes(const std::vector<std::string>& chemins, const std::string& pourquoi);
  // Closes the gaps in the snapshot numbers, keeping their order.
  void RenumeroterInstantanes();
  // Snapshot n of the current problem.
  static std::string NomInstantaneProbleme(int32_t n);
  static int32_t NombreInstantanes();

  // Menu commands.
  void MenuNouveauClick();
  void MenuOuvrirClick();
  void MenuImpressionTelQuelClick();
  void MenuImpressionOrigineClick();
  void MenuImpressionViergeClick();
  void MenuEnregistrerClick();
  void MenuCorrigerClick();
  void MenuEnregSousClick();
  void MenuCommentaireClick();
  void MenuQuitterClick();
  void MenuMRUClick(int i);
  void MenuMRU0Click();
  void MenuMRU1Click();
  void MenuMRU2Click();
  void MenuMRU3Click();
  void MenuMRU4Click();
  void MenuMRU5Click();
  void MenuEditionClick();
  void MenuDernModifClick();
  void MenuAnnulToutCaseClick();
  void MenuEvidentClick();
  void MenuInfoSequentielClick();
  void MenuTVPClick();
  void MenuChiffre1Click();
  void MenuChiffre2Click();
  void MenuChiffre3Click();
  void MenuChiffre4Click();
  void MenuChiffre5Click();
  void MenuChiffre6Click();
  void MenuChiffre7Click();
  void MenuChiffre8Click();
  void MenuChiffre9Click();
  void MenuHighlightPlusClick();
  void MenuNtuplesLignesClick();
  void MenuNTuplesColonnesClick();
  void MenuNTuplesSecteursClick();
  void MenuVerifTermineClick();
  void MenuCreerInstantaneClick();
  void MenuOuvrirInstantaneClick();
  void MenuSupprInstantaneClick();
  void MenuModeEmploiClick();
  void MenuConfigClavierClick();
  void MenuParametresClick();
  void MenuTelechargerClick();
  void MenuAproposClick();

  // The open and save dialogs of the window.
  platform::TOpenDialog OD1;
  platform::TSaveDialog SD1;

  // Printing: the print dialog, and the grid's bars on the print canvas.
  platform::TPrintDialog PD1;
  void DessinerLaGrille(int32_t Mg, int32_t Mh);

  // Controls of the form.
  platform::TPanel Panel1() const { return Panel("Panel1"); }
  platform::TLabel LblSdqi() const { return Label("LblSdqi"); }
  platform::TLabel CptSdqi() const { return Label("CptSdqi"); }
  platform::TMenuItem Menu(const std::string& name) const { return MenuItem(name); }
  platform::TMenuItem MenuMRU(int i) const { return MenuItem("MenuMRU" + std::to_string(i)); }

 private:
  // A file named on the command line waits for the end of the first paint.
  bool OuvrirLigneCommande = false;
};
