/*
 * The main window's shared state, its start, its grid layout and its undo ring. The constructor
 * binds the window's events and the menu handlers by name, then hands FormCreate to
 * platform::Dispatch; FormCreate finds the folders, resets every flag, and creates or loads the
 * settings store. The grid is laid out once by FormShow, or by the first FormPaint if FormShow did
 * not run, through AfficherGrille, which builds the 81 cells and, on any later call, rebuilds them
 * while keeping each cell's state. Each paint then draws or blanks the row and column labels, and
 * the first paint queues the opening of the command-line file.
 */
#include "workbench/tableau.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "workbench/parametrage.h"

using namespace parametrage;

TForm1* Form1 = nullptr;
// Cell n sits at column n % 9 and row n / 9; the cells are owned here and released by
// AfficherGrille before a rebuild and by FormDestroy.
std::array<std::unique_ptr<TCase>, 81> tabCase;
int32_t CaseActive = 0;
std::string DossierApplication, DossierDocuments, DossierUtilisateur, LigneCommande;
int32_t MargeGauche = 0, MargeHaute = 0;
bool PremierAffichage = false, PremiereCreation = false;
bool FermetureDemandee = false, CorrectionDemandee = false, CommentaireEnAttente = false;
bool Exclamation = false, GererPlus = false, GererMoins = false, GererNTuples = false;
std::string NomFichierDeBase, NomFichierATraiter, NomProbleme, MemoireMemo;
// A ring of MaxDefaire undo entries; nbADefaire is the slot the next entry fills, and it wraps to
// 0.
std::array<TDefaire, MaxDefaire> ADefaire;
int32_t nbADefaire = 0;

namespace {
const char* const kMessagePremiereFois =
    "C'est la première fois que vous utilisez ce programme : \r\n"
    "Lancer la Configuration du clavier dans le menu Aide";
}

TForm1::TForm1() : platform::TForm("/carrelune/tableau.ui", "Form1") {
  Form1 = this;
  OnActivate = [this] { FormActivate(); };
  OnShow = [this] { FormShow(); };
  OnShown = [this] { PreparerEtiquettes(); };
  OnResize = [this] { FormResize(); };
  OnPaint = [this] { FormPaint(); };
  OnCloseQuery = [this] { return FormCloseQuery(); };
  OnDestroy = [this] { FormDestroy(); };
  OnKeyDown = [this](uint16_t key, platform::TShiftState shift) { return FormKeyDown(key, shift); };

  Handler("MenuNouveauClick", [this] { MenuNouveauClick(); });
  Handler("MenuOuvrirClick", [this] { MenuOuvrirClick(); });
  Handler("MenuImpressionTelQuelClick", [this] { MenuImpressionTelQuelClick(); });
  Handler("MenuImpressionOrigineClick", [this] { MenuImpressionOrigineClick(); });
  Handler("MenuImpressionViergeClick", [this] { MenuImpressionViergeClick(); });
  Handler("MenuEnregistrerClick", [this] { MenuEnregistrerClick(); });
  Handler("MenuCorrigerClick", [this] { MenuCorrigerClick(); });
  Handler("MenuEnregSousClick", [this] { MenuEnregSousClick(); });
  Handler("MenuCommentaireClick", [this] { MenuCommentaireClick(); });
  Handler("MenuQuitterClick", [this] { MenuQuitterClick(); });
  Handler("MenuMRU0Click", [this] { MenuMRU0Click(); });
  Handler("MenuMRU1Click", [this] { MenuMRU1Click(); });
  Handler("MenuMRU2Click", [this] { MenuMRU2Click(); });
  Handler("MenuMRU3Click", [this] { MenuMRU3Click(); });
  Handler("MenuMRU4Click", [this] { MenuMRU4Click(); });
  Handler("MenuMRU5Click", [this] { MenuMRU5Click(); });
  Handler("MenuEditionClick", [this] { MenuEditionClick(); });
  Handler("MenuDernModifClick", [this] { MenuDernModifClick(); });
  Handler("MenuAnnulToutCaseClick", [this] { MenuAnnulToutCaseClick(); });
  Handler("MenuEvidentClick", [this] { MenuEvidentClick(); });
  Handler("MenuInfoSequentielClick", [this] { MenuInfoSequentielClick(); });
  Handler("MenuTVPClick", [this] { MenuTVPClick(); });
  Handler("MenuChiffre1Click", [this] { MenuChiffre1Click(); });
  Handler("MenuChiffre2Click", [this] { MenuChiffre2Click(); });
  Handler("MenuChiffre3Click", [this] { MenuChiffre3Click(); });
  Handler("MenuChiffre4Click", [this] { MenuChiffre4Click(); });
  Handler("MenuChiffre5Click", [this] { MenuChiffre5Click(); });
  Handler("MenuChiffre6Click", [this] { MenuChiffre6Click(); });
  Handler("MenuChiffre7Click", [this] { MenuChiffre7Click(); });
  Handler("MenuChiffre8Click", [this] { MenuChiffre8Click(); });
  Handler("MenuChiffre9Click", [this] { MenuChiffre9Click(); });
  Handler("MenuHighlightPlusClick", [this] { MenuHighlightPlusClick(); });
  Handler("MenuNtuplesLignesClick", [this] { MenuNtuplesLignesClick(); });
  Handler("MenuNTuplesColonnesClick", [this] { MenuNTuplesColonnesClick(); });
  Handler("MenuNTuplesSecteursClick", [this] { MenuNTuplesSecteursClick(); });
  Handler("MenuVerifTermineClick", [this] { MenuVerifTermineClick(); });
  Handler("MenuCreerInstantaneClick", [this] { MenuCreerInstantaneClick(); });
  Handler("MenuOuvrirInstantaneClick", [this] { MenuOuvrirInstantaneClick(); });
  Handler("MenuSupprInstantaneClick", [this] { MenuSupprInstantaneClick(); });
  Handler("MenuModeEmploiClick", [this] { MenuModeEmploiClick(); });
  Handler("MenuConfigClavierClick", [this] { MenuConfigClavierClick(); });
  Handler("MenuParametresClick", [this] { MenuParametresClick(); });
  Handler("MenuTelechargerClick", [this] { MenuTelechargerClick(); });
  Handler("MenuAproposClick", [this] { MenuAproposClick(); });
  BindHandlers();

  // The grid panel is black: what shows between the cells are the grid lines.
  Panel1().SetColor(platform::clBlack);
  SetPosition(282, 146);
  platform::Dispatch([this] { FormCreate(); });
}

TForm1::~TForm1() {
  // FormDestroy runs here only when the form is not Closed(); releasing cells or clearing lists a
  // second time is harmless, since reset and clear on empty do nothing.
  if (!Closed()) FormDestroy();
  // Form1 is cleared only while it still points at this form.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate() {
  DossierApplication = platform::ExtractFilePath(platform::Application::ExeName());
  DossierDocuments = GetUserPath();
  LigneCommande = "";
  // Kept whole: a relative path in the recent files would later name the
  // file of that name in whatever folder the program is started from.
  if (platform::Application::ParamCount() >= 1)
    LigneCommande = platform::ExpandFileName(platform::Application::ParamStr(1));
  DossierDocuments = platform::IncludeTrailingPathDelimiter(DossierDocuments);
  const auto docs = DossierDocuments.find("Documents");
  // The user folder is what precedes the first "Documents" in the path: with HOME "/home/u",
  // GetUserPath gives "/home/u/Documents/" and this gives "/home/u/". A path without "Documents"
  // is kept whole.
  DossierUtilisateur = docs == std::string::npos ? DossierDocuments : DossierDocuments.substr(0, docs);
  CheminProblemes = "";
  PremierAffichage = true;
  PremiereCreation = true;
  ProblemeModifie = false;
  CorrectionDemandee = FermetureDemandee = CommentaireEnAttente = Exclamation = false;
  GererPlus = GererMoins = GererNTuples = false;
  NomFichierDeBase = NomFichierATraiter = NomProbleme = MemoireMemo = "";
  SetCaption("Carrelune");
  Menu("MenuEdition").SetEnabled(false);
  Menu("MenuJeu").SetEnabled(false);
  Menu("MenuReprise").SetEnabled(false);
  ViderDefaire();
  // A store that cannot be written is reported, and the start goes on as a
  // first one, on the defaults: the menus must still be set up.
  bool premiereFois = true;
  // If CreerRegistre throws, premiereFois stays true, so the start goes on as a first run.
  try {
    premiereFois = CreerRegistre();
    if (!premiereFois) ChargerRegistre();
  } catch (const platform::Exception& e) {
    platform::ShowException(e.what());
  }
  AfficherMRU();
  // Only a run that found the store already written builds the key table.
  if (premiereFois) platform::ShowMessage(kMessagePremiereFois);
  else CreerTabloTouches();
}

// Activation, and each resize below, set the client area back to the stored width and height.
void TForm1::FormActivate() { SetClientSize(TailleHorizontaleForm, TailleVerticaleForm); }

void TForm1::FormResize() { SetClientSize(TailleHorizontaleForm, TailleVerticaleForm); }

void TForm1::FormPaint() {
  // The flag is cleared before the layout, so only one paint ever lays out the grid.
  if (PremierAffichage) {
    PremierAffichage = false;
    AfficherGrille();
  }
  if (AfficherlettresChiffres) procAfficherLettresChiffres();
  else procEffacerLettresChiffres();
  // The command-line file is opened once the first paint is over: a box
  // shown from inside a paint is drawn blank.
  if (OuvrirLigneCommande) {
    OuvrirLigneCommande = false;
    QueueIdle([this] { MenuOuvrirClick(); });
  }
}

// On later calls, each cell's display, ignore, colour and fixed state is saved, the cell is
// destroyed and rebuilt at the current DimCase, and the state is restored. ProblemeModifie is
// saved before the rebuild and put back after it.
void TForm1::AfficherGrille() {
  std::array<TTempoCase, 81> tempo;
  bool modifie = false;
  if (!PremiereCreation) {
    modifie = ProblemeModifie;
    for (size_t n = 0; n < 81; ++n) {
      if (!tabCase[n]) continue;
      tempo[n] = {tabCase[n]->GetAfficher(), tabCase[n]->GetIgnorer(), tabCase[n]->GetCouleurs(),
                  tabCase[n]->GetFixe()};
      tabCase[n].reset();
    }
  }
  // The panel is square. For instance, with DimCase 40, dimBord 3, six thin gaps of 1, two wide
  // gaps of 3 and dimBordRight 3, G = 360 + 3 + 6 + 6 + 3 = 378.
  const int32_t G = 9 * DimCase + dimBord + 6 * dimEtroit + 2 * dimLarge + dimBordRight;
  MargeHaute = dimMargeHaute;
  // Centred in the width the window really has: a window narrower than its
  // menu bar is as wide as the bar.
  MargeGauche = (SettledClientWidth() - G) / 2 + 3;
  platform::TPanel panel = Panel1();
  panel.SetBounds(MargeGauche, MargeHaute, G, G);
  // The offset of column or row i is the border plus i cells and gaps, with the gaps before index
  // 3 and before index 6 widened. With the values above, i = 4 gives 3 + 4 × 41 + 2 = 169.
  auto position = [](int32_t i) {
    int32_t p = dimBord + i * (DimCase + dimEtroit);
    if (i >= 3) p += dimLarge - dimEtroit;
    if (i >= 6) p += dimLarge - dimEtroit;
    return p;
  };
  for (int32_t n = 0; n < 81; ++n) {
    // Cell 10, for instance, lands at column 1, row 1.
    auto cell = std::make_unique<TCase>(panel, position(n % 9), position(n / 9), n);
    cell->Img().SetOnMouseDown([this](platform::TImage& sender, platform::TMouseButton button,
                                      platform::TShiftState shift, int x, int y) {
      CaseMouseDown(sender, button, shift, x, y);
    });
    tabCase[size_t(n)] = std::move(cell);
    if (!PremiereCreation) {
      const TTempoCase& t = tempo[size_t(n)];
      tabCase[size_t(n)]->SetAfficher(t.Afficher);
      tabCase[size_t(n)]->SetIgnorer(t.Ignorer);
      tabCase[size_t(n)]->SetCouleurs(t.Couleur);
      tabCase[size_t(n)]->SetFixe(t.Fixe);
    }
  }
  // Only the first creation places the cursor on cell 0 and arms the opening of a command-line
  // file.
  if (PremiereCreation) {
    CaseActive = 0;
    tabCase[0]->Set_Coordonnees(0, 0);
    tabCase[0]->Set_Cursor(TCaseOn);
    PremiereCreation = false;
    OuvrirLigneCommande = !LigneCommande.empty();
  } else {
    ProblemeModifie = modifie;
  }
  platform::TLabel lbl = LblSdqi();
  // The label and its counter share one row, 5 pixels below the panel, with the counter 2 pixels
  // to the right of the label.
  const int32_t top = panel.Top() + panel.Height() + 5;
  lbl.SetLeft(DimLeftLabelSdqi);
  lbl.SetTop(top);
  platform::TLabel cpt = CptSdqi();
  cpt.SetLeft(DimLeftLabelSdqi + lbl.Width() + 2);
  cpt.SetTop(top);
}

namespace {
// Drawing, erasing and preparing the labels all use this same font and a solid fill in the
// window's colour, so the blanks drawn by procEffacerLettresChiffres paint over the letters.
void PreparerPoliceEtiquettes(platform::TCanvas& cv, platform::TColor fond) {
  cv.Font.Name = "Segoe UI";
  cv.Font.Size = 9;
  cv.Font.Bold = false;
  cv.Font.Color = platform::clBlack;
  cv.BrushColor = fond;
  cv.BrushSolid = true;
}
}  // namespace

// The labels' font is found (a font that is not installed is matched against
// every one that is) while the server maps the window, not in the first paint.
void TForm1::PreparerEtiquettes() {
  platform::TCanvas& cv = Canvas();
  PreparerPoliceEtiquettes(cv, Color());
  if (!AfficherlettresChiffres) {
    // With the labels hidden, only the string of three spaces that erasing draws is prepared.
    cv.PrepareText("   ");
    return;
  }
  for (int32_t i = 0; i < 9; ++i) {
    cv.PrepareText(std::string(1, char('A' + i)));
    cv.PrepareText(std::string(1, char('1' + i)));
  }
}

void TForm1::procAfficherLettresChiffres() {
  platform::TCanvas& cv = Canvas();
  PreparerPoliceEtiquettes(cv, Color());
  platform::TPanel p = Panel1();
  const int32_t L = p.Left(), T = p.Top(), W = p.Width(), H = p.Height();
  for (int32_t c = 0; c < 9; ++c)
    cv.TextOut((W / 9) * c + L + W / 18 - 3, EspaceLettreAvecGrille, std::string(1, char('A' + c)));
  for (int32_t r = 0; r < 9; ++r)
    cv.TextOut(L - 10, (H / 9) * r + T + H / 18 - 7, std::string(1, char('1' + r)));
}

void TForm1::procEffacerLettresChiffres() {
  platform::TCanvas& cv = Canvas();
  PreparerPoliceEtiquettes(cv, Color());
  platform::TPanel p = Panel1();
  const int32_t L = p.Left(), T = p.Top(), W = p.Width(), H = p.Height();
  for (int32_t c = 0; c < 9; ++c) cv.TextOut((W / 9) * c + L + W / 18 - 2, EspaceLettreAvecGrille, "   ");
  for (int32_t r = 0; r < 9; ++r) cv.TextOut(L - 8, (H / 9) * r + T + H / 18 - 7, "   ");
}

// The grid is laid out before the window first shows, at the window's size:
// its first paint then draws everything once, with no second layout.
void TForm1::FormShow() {
  // The grid is already laid out, either by an earlier show or by the first paint.
  if (!PremierAffichage) return;
  SetClientSize(TailleHorizontaleForm, TailleVerticaleForm);
  PremierAffichage = false;
  AfficherGrille();
}

// Closing goes ahead only when nothing is modified or the user answers No. Yes sets
// FermetureDemandee, runs the save and refuses this close; Cancel refuses it as well.
bool TForm1::FormCloseQuery() {
  if (!ProblemeModifie) return true;
  const int r = platform::MessageDlg("Fermeture du problème", "Voulez-vous sauvegarder ?",
                                     platform::TMsgDlgType::Confirmation,
                                     platform::mbYes | platform::mbNo | platform::mbCancel);
  if (r == platform::mrYes) {
    FermetureDemandee = true;
    MenuEnregistrerClick();
    return false;
  }
  if (r == platform::mrCancel) return false;
  return true;
}

void TForm1::FormDestroy() {
  for (auto& c : tabCase) c.reset();
  for (auto& d : ADefaire) d.CasesADefaire.clear();
}

void TForm1::Set_Modifie() { ProblemeModifie = true; }

// The path is HOME, or the temporary folder when HOME is empty, followed by "Documents/", whether
// that folder exists or not.
std::string TForm1::GetUserPath() {
  std::string home = platform::GetEnvironmentVariable("HOME");
  if (home.empty()) home = platform::GetTempDir();
  return platform::IncludeTrailingPathDelimiter(home) + "Documents/";
}

void TForm1::MenuQuitterClick() { Close(); }

// The result is the file name without its folder or last extension: "/a/b/grille.sdk" gives
// "grille".
std::string TForm1::ExtractNomProbleme(const std::string& FileName) {
  const std::string name = platform::ExtractFileName(FileName);
  const std::string ext = platform::ExtractFileExt(name);
  return name.substr(0, name.size() - ext.size());
}

// Every slot is emptied and the ring restarts at slot 0.
void TForm1::ViderDefaire() {
  for (auto& d : ADefaire) {
    d.TypDefaire = d.CaseDefaire = d.ChiffreDefaire = d.nbCasesADefaire = 0;
    d.CasesADefaire.clear();
  }
  nbADefaire = 0;
  EnTrainDeDefaire = false;
}

// The entry is written at nbADefaire, over whatever that slot held, so a full ring loses its
// oldest entry. Types from DfrEvident up keep their list of cells; lower types keep one digit and
// one cell. The fields each kind does not write keep the slot's older values.
void TForm1::FillDefaire(uint8_t Typ, uint8_t Chif, uint8_t LaCase, const std::vector<uint8_t>& ListeCases) {
  TDefaire& slot = ADefaire[size_t(nbADefaire)];
  if (Typ >= DfrEvident) {
    slot.TypDefaire = Typ;
    slot.nbCasesADefaire = uint8_t(ListeCases.size());
    slot.CasesADefaire.assign(ListeCases.begin(), ListeCases.begin() + slot.nbCasesADefaire);
  } else {
    slot.nbCasesADefaire = 0;
    slot.TypDefaire = Typ;
    slot.ChiffreDefaire = Chif;
    slot.CaseDefaire = LaCase;
  }
  // After index MaxDefaire - 1, the next entry goes to slot 0.
  nbADefaire = nbADefaire + 1 == MaxDefaire ? 0 : nbADefaire + 1;
}
