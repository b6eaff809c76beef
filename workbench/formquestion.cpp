/*
 * One dialog class serves five modes chosen by Tag, and each mode builds its own controls in code
 * on the first activation. The constructor wires the window events and the two resource buttons,
 * then hands FormCreate to platform::Dispatch to reset the per-use state. PremiereActivation lays
 * out the window, lists the snapshots where needed and creates the mode's controls, whose handlers
 * record choices as the user clicks. BtOkClick turns those choices into results (FicAOuvrir,
 * FicsASuppr, TheMemo, the two digit globals), and Annulation clears them; both free the run-time
 * controls through LibererControles. The about box draws its texts on the window canvas, first
 * from a one-shot timer and then on every repaint.
 */
#include "workbench/formquestion.h"

#include <utility>

#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/noms.h"
#include "platform/version.h"
#include "workbench/instantanes.h"

// Written live by each digit box as it changes, not only on OK; reset to all false when the
// highlight mode is built and again by Annulation in that mode.
std::array<bool, 9> ChiffresASelectionner{};
// Written only by BtOkClick in the highlight mode, so Annuler leaves it at its previous value.
bool ChiffresDoiventEtreSeuls = false;

namespace {

// The client size of one mode and the top of both buttons, which share one row.
struct Disposition {
  int32_t largeur, hauteur, hautBoutons;
  const char* titre;  // nullptr: the caption given at creation stays
};

// Commentaire and any unknown mode fall to the default: 337 by 279, buttons at 248, and the
// caption FormCreate set stays.
Disposition DispositionDe(int32_t mode) {
  switch (mode) {
    case ChoixInstantane: return {337, 279, 248, "Choix d'un instantané à ouvrir"};
    case SupprInstantane: return {337, 279, 248, "Choix d'un instantané à supprimer"};
    case APropos: return {546, 297, 248, "A propos de Carrelune"};
    case HighLightPlusieurs: return {400, 100, 70, "Sélectionner pls chiffres"};
    default: return {337, 279, 248, nullptr};
  }
}

// Cuts the extension's length off the end: "Pb_3.sdqi" with ".sdqi" (5 characters) gives "Pb_3";
// with an empty extension the name comes back whole.
std::string SansExtension(const std::string& nom) {
  return nom.substr(0, nom.size() - platform::ExtractFileExt(nom).size());
}

// The controls of a use are numbered by the last character of their names.
int32_t IndexDe(const platform::TControl& c) {
  // "BtCase_4" gives 4; a name ending in '9', a letter (as "BoutonSeul") or nothing gives -1, so
  // only indexes 0 to 8 of the nine-entry arrays come out.
  const std::string nom = c.Name();
  if (nom.empty() || nom.back() < '0' || nom.back() > '8') return -1;
  return nom.back() - '0';
}

}  // namespace

TForm2::TForm2() : platform::TForm("/carrelune/formquestion.ui", "Form2") {
  OnActivate = [this] { FormActivate(); };
  OnCloseQuery = [this] { return FormCloseQuery(); };
  OnDestroy = [this] {
    FormDestroy();
    OublierControles();  // they went with the window
  };
  // Both handlers are registered by name before BindHandlers is called.
  Handler("btAnnulClick", [this] { btAnnulClick(); });
  Handler("BtOkClick", [this] { BtOkClick(); });
  BindHandlers();
  // A GtkBuilder file has no place for a button's modal result.
  btAnnul().SetModalResult(platform::mrCancel);
  BtOk().SetModalResult(platform::mrOk);
  // The timer is enabled only in the about mode, by PremiereActivation.
  Timer1.SetOnTimer([this] { Timer1Timer(); });
  // The about box's texts are drawn on the window itself, which forgets them
  // when it is covered and shown again.
  OnPaint = [this] {
    // TextesAPropos turns true only at the first timer tick and false when the controls are freed
    // or forgotten, so repaints draw the texts only in between.
    if (TextesAPropos) DessinerAPropos();
  };
  SetPosition(257, 126);
  platform::Dispatch([this] { FormCreate(); });
}

TForm2::~TForm2() {
  // When Closed() is true both steps below are skipped.
  if (Closed()) return;
  FormDestroy();
  // The run-time controls call back into this object: they go before it.
  LibererControles();
}

// TailleTabloFics at 0 keeps FormDestroy from touching FicsASuppr until the deletion mode is
// built.
void TForm2::FormCreate() {
  Timer1.SetEnabled(false);
  SetCaption("Page de requête");
  Activation = true;
  OublierControles();
  TheMemo = "";
  NbBoutons = 0;
  TailleTabloFics = 0;
  AnnulationFaite = false;
}

void TForm2::FormActivate() {
  // Later activations, such as when focus comes back to the dialog, build nothing.
  if (Activation) PremiereActivation();
}

void TForm2::FormDestroy() {
  // After an OK in deletion mode TailleTabloFics is still 9, so destroying the dialog empties
  // FicsASuppr: the caller must read it first.
  if (TailleTabloFics > 0) FicsASuppr.clear();
}

void TForm2::SetNomProbleme(const std::string& Nom) { NomProbleme = Nom; }
void TForm2::SetFichierDeBase(const std::string& Nom) { NomFichierDeBase = Nom; }
void TForm2::SetDossierImages(const std::string& Dossier) { NomDossierImages = Dossier; }

void TForm2::SetDossierImagesInstallees(const std::string& Dossier) { NomDossierImagesInstallees = Dossier; }
void TForm2::SetMemo(const std::string& Memo) { TheMemo = Memo; }

void TForm2::PremiereActivation() {
  // Cleared first so that BtOkClick, which also calls this while Activation is true, never builds
  // the controls twice.
  Activation = false;
  const Disposition d = DispositionDe(Tag);
  SetClientSize(d.largeur, d.hauteur);
  btAnnul().SetTop(d.hautBoutons);
  BtOk().SetTop(d.hautBoutons);
  if (d.titre) SetCaption(d.titre);
  // Read before the switch, since both snapshot modes make one button per listed name.
  if (Tag == ChoixInstantane || Tag == SupprInstantane) ListerInstantanes();

  platform::TPanel zone = ClientArea();
  switch (Tag) {
    case ChoixInstantane:
      Titre = platform::CreateLabel(zone, "Titre", 20, 10, "Ouvrir un instantané");
      FicAOuvrir = "";
      NbBoutons = 0;
      // Button i stands at y = 30 + 24 * i, so the ninth (i = 8) is at 222, above the button row
      // at 248.
      for (int32_t i = 0; i < NbFichiersSdqi && NbBoutons < 9; ++i) {
        platform::TRadioButton& b = BoutonRadio[size_t(i)];
        // The index in the name lets IndexDe map a click back to listeFichiersSdqi.
        b = platform::TRadioButton::Create(zone, "BtRadio_" + std::to_string(i), 30, 30 + 24 * i,
                                           platform::NomAffiche(SansExtension(listeFichiersSdqi[size_t(i)])));
        // No button starts checked: FicAOuvrir stays empty until a click or the OK scan finds one.
        b.SetOnClick([this](platform::TRadioButton s) { BoutonClick(s); });
        ++NbBoutons;
      }
      break;
    case SupprInstantane:
      Titre = platform::CreateLabel(zone, "Titre", 20, 10, "Supprimer un(ou plusieurs) instantané(s)");
      NbBoutons = 0;
      TailleTabloFics = 9;
      // Nine slots for at most nine boxes, so a tick always finds an empty slot.
      FicsASuppr.assign(9, std::string());
      for (int32_t i = 0; i < NbFichiersSdqi && NbBoutons < 9; ++i) {
        platform::TCheckBox& b = BoutonCase[size_t(i)];
        b = platform::TCheckBox::Create(zone, "BtCase_" + std::to_string(i), 30, 30 + 24 * i,
                                        platform::NomAffiche(SansExtension(listeFichiersSdqi[size_t(i)])));
        b.SetOnChange([this](platform::TCheckBox s) { CaseChangeClick(s); });
        ++NbBoutons;
      }
      break;
    case Commentaire: {
      Titre = platform::CreateLabel(zone, "Titre", 20, 10, "Ajouter un commentaire");
      MonMemo = platform::TMemo::Create(zone, "MonMemo", 10, 40, 300, 200);
      MonMemo.Clear();
      if (!TheMemo.empty()) {
        // Lines end with LF; a CR is dropped wherever it stands.
        std::string ligne;
        // "a\r\nb" gives the lines "a" and "b"; "a\n" gives only "a", while "a\n\n" gives "a" and
        // an empty line.
        for (const char c : TheMemo) {
          if (c == '\n') {
            MonMemo.Append(ligne);
            ligne.clear();
          } else if (c != '\r') {
            ligne += c;
          }
        }
        // A last line without its LF is added only when it is not empty.
        if (!ligne.empty()) MonMemo.Append(ligne);
      }
      // BtOkClick compares the memo's lines with this copy to decide whether TheMemo is rebuilt.
      LignesMontrees = MonMemo.Lines();
      MonMemo.SetScrollBars(platform::ssAutoVertical);
      break;
    }
    case HighLightPlusieurs:
      Titre = platform::CreateLabel(zone, "Titre", 20, 10, "Sélectionner un ou plusieurs chiffres");
      ChiffresASelectionner.fill(false);
      // Box i stands at x = 20 + 40 * i and shows i + 1: digit 5 is box 4 at x 180.
      for (int32_t i = 0; i < 9; ++i) {
        platform::TCheckBox& b = BoutonCase[size_t(i)];
        b = platform::TCheckBox::Create(zone, "BtCase_" + std::to_string(i), 20 + 40 * i, 30,
                                        std::to_string(i + 1));
        b.SetOnChange([this](platform::TCheckBox s) { CaseChangeClickHighLight(s); });
      }
      // Not in BoutonCase and without a handler; its state is read only by BtOkClick.
      BoutonSeul = platform::TCheckBox::Create(zone, "BoutonSeul", 20, 50, "Seuls dans leur case");
      BoutonSeul.SetChecked(true);
      break;
    case APropos: {
      // An empty image shows the window behind it, as does a picture's
      // transparent part.
      const platform::TColor fond = Color();
      // Each picture is first filled with the window colour; the first folder holding the file
      // wins, the installed one only when the first lacks it. Folder and file are joined directly,
      // so a folder must end with "/".
      const auto image = [&](const char* nom, int left, int top, int cote, const char* fichier) {
        auto img = std::make_unique<platform::TImage>(zone, nom, left, top, cote, cote);
        img->Canvas().BrushColor = fond;
        img->Canvas().FillRect(0, 0, cote, cote);
        // A picture missing or unreadable leaves its place empty: the box is
        // still worth showing for its texts.
        for (const std::string& dossier : {NomDossierImages, NomDossierImagesInstallees})
          if (!dossier.empty() && platform::FileExists(dossier + fichier)) {
            img->Canvas().LoadFromFile(dossier + fichier);
            break;
          }
        img->SetVisible(true);
        return img;
      };
      Logo = image("Logo", 26, 16, 48, "Carrelune.png");
      Copyleft = image("Copyleft", 19, 197, 50, "copyleft.png");
      // The texts appear 300 ms later, when Timer1Timer runs, not during this activation.
      Timer1.SetInterval(300);
      Timer1.SetEnabled(true);
      break;
    }
    default:
      break;
  }
}

// Keeps at most nine snapshots in the order FindFiles returns them, then sorts only those, so with
// more than nine the enumeration order decides which are shown.
void TForm2::ListerInstantanes() {
  NbFichiersSdqi = 0;
  const std::string dossier = platform::ExtractFilePath(NomFichierDeBase);
  for (const platform::TSearchRec& e : platform::FindFiles(dossier, NomProbleme + "*.*")) {
    // The pattern only narrows the search; EstInstantane decides what counts as a snapshot.
    if (e.Directory || !EstInstantane(e.Name, NomProbleme)) continue;
    listeFichiersSdqi[size_t(NbFichiersSdqi)] = e.Name;
    if (++NbFichiersSdqi == 9) break;
  }
  bool echange = true;
  // Bubble sort, repeated until one pass makes no swap: "Pb_2.sdqi" ends before "Pb_3.sdqi".
  while (echange) {
    echange = false;
    for (int32_t i = 0; i + 1 < NbFichiersSdqi; ++i) {
      // std::string compares bytes as unsigned: the order of the names' bytes.
      if (listeFichiersSdqi[size_t(i)] > listeFichiersSdqi[size_t(i + 1)]) {
        std::swap(listeFichiersSdqi[size_t(i)], listeFichiersSdqi[size_t(i + 1)]);
        echange = true;
      }
    }
  }
}

std::string TForm2::NomDuBouton(int32_t i) const {
  // The caption shows the name by the display rule; the file keeps its bytes.
  return SansExtension(listeFichiersSdqi[size_t(i)]);
}

void TForm2::BoutonClick(platform::TRadioButton Sender) {
  const int32_t i = IndexDe(Sender);
  // The Handle check ignores a click reaching a button that LibererControles already freed.
  if (i >= 0 && BoutonRadio[size_t(i)].Handle()) FicAOuvrir = NomDuBouton(i);
}

void TForm2::CaseChangeClick(platform::TCheckBox Sender) {
  const int32_t i = IndexDe(Sender);
  if (i < 0 || !BoutonCase[size_t(i)].Handle()) return;
  const platform::TCheckBox& b = BoutonCase[size_t(i)];
  const std::string nom = NomDuBouton(i);
  // A tick fills the first empty slot, an untick empties the first slot holding that name: tick 0,
  // tick 2, untick 0, tick 1 gives slots n1, n2.
  for (std::string& slot : FicsASuppr) {
    if (b.Checked() ? slot.empty() : slot == nom) {
      slot = b.Checked() ? nom : std::string();
      return;
    }
  }
}

void TForm2::CaseChangeClickHighLight(platform::TCheckBox Sender) {
  const int32_t i = IndexDe(Sender);
  if (i >= 0 && BoutonCase[size_t(i)].Handle())
    ChiffresASelectionner[size_t(i)] = BoutonCase[size_t(i)].Checked();
}

void TForm2::BtOkClick() {
  // Enter reaches the default button as soon as the window shows: the
  // results are those of the untouched dialog even before it was built.
  if (Activation) PremiereActivation();
  switch (Tag) {
    case ChoixInstantane:
      FicAOuvrir = "";
      // Scans every button again; with none checked the result is empty.
      for (int32_t i = 0; i < NbBoutons; ++i)
        if (BoutonRadio[size_t(i)].Checked()) FicAOuvrir = NomDuBouton(i);
      break;
    case SupprInstantane: {
      // Keeps the named slots in slot order, so FicsASuppr ends with 0 to 9 names and no empty
      // entries.
      std::vector<std::string> choisis;
      for (const std::string& slot : FicsASuppr)
        if (!slot.empty()) choisis.push_back(slot);
      FicsASuppr = std::move(choisis);
      break;
    }
    case Commentaire:
      if (MonMemo.Handle() && MonMemo.Lines() != LignesMontrees) {
        std::string texte;
        // Each line, the last included, ends with "\r\n": lines "a" and "b" give "a\r\nb\r\n".
        for (const std::string& ligne : MonMemo.Lines()) texte += ligne + "\r\n";
        TheMemo = texte;
      }
      break;
    case HighLightPlusieurs:
      if (BoutonSeul.Handle()) ChiffresDoiventEtreSeuls = BoutonSeul.Checked();
      break;
    default:
      break;
  }
  // Freed before the window closes; AnnulationFaite then keeps FormCloseQuery from undoing the
  // results.
  LibererControles();
  AnnulationFaite = true;
}

void TForm2::btAnnulClick() { Annulation(); }

bool TForm2::FormCloseQuery() {
  // Closed by the window manager, not by a button: nothing chosen counts.
  if (!AnnulationFaite) Annulation();
  // The window is always allowed to close.
  return true;
}

void TForm2::Annulation() {
  if (Tag == SupprInstantane) {
    FicsASuppr.clear();
    TailleTabloFics = 0;
  }
  // The digit flags were written live by the boxes, so cancelling has to reset them.
  if (Tag == HighLightPlusieurs) ChiffresASelectionner.fill(false);
  LibererControles();
  AnnulationFaite = true;
}

void TForm2::LibererControles() {
  // NbBoutons, the timer, the texts flag and the two images are all reset here, so later clicks,
  // ticks and repaints find nothing to act on.
  for (platform::TRadioButton& b : BoutonRadio) platform::FreeAndNil(b);
  for (platform::TCheckBox& b : BoutonCase) platform::FreeAndNil(b);
  platform::FreeAndNil(BoutonSeul);
  platform::FreeAndNil(MonMemo);
  platform::FreeAndNil(Titre);
  NbBoutons = 0;
  // Closed before the timer ran: nothing is drawn afterwards.
  Timer1.SetEnabled(false);
  TextesAPropos = false;
  for (std::unique_ptr<platform::TImage>* img : {&Logo, &Copyleft}) {
    // Hidden before release so the picture leaves the window at once.
    if (*img) (*img)->SetVisible(false);
    img->reset();
  }
}

void TForm2::OublierControles() {
  // The control handles are overwritten with empty ones, not passed to FreeAndNil; the two images
  // are released.
  Titre = platform::TLabel();
  BoutonRadio.fill(platform::TRadioButton());
  BoutonCase.fill(platform::TCheckBox());
  BoutonSeul = platform::TCheckBox();
  MonMemo = platform::TMemo();
  Logo.reset();
  Copyleft.reset();
  TextesAPropos = false;
}

void TForm2::Timer1Timer() {
  TextesAPropos = true;
  DessinerAPropos();
  // One-shot: after this first drawing only OnPaint draws the texts.
  Timer1.SetEnabled(false);
}

std::string TForm2::GetInfoVersion() {
  const platform::TFileVersionInfo info;
  return info.Value("FileVersion");
}

std::string LignePlateforme() {
#if defined(__x86_64__)
  // The target architecture is fixed at compile time; an unknown one leaves "Pour Linux , GTK 2".
  const char* machine = "x86_64";
#elif defined(__aarch64__)
  const char* machine = "aarch64";
#elif defined(__i386__)
  const char* machine = "i386";
#else
  const char* machine = "";
#endif
  return std::string("Pour Linux ") + machine + ", GTK 2";
}

std::string LigneOutils() {
#if defined(__clang__)
  return "Compilé avec Clang " + std::to_string(__clang_major__) + "." + std::to_string(__clang_minor__);
#elif defined(__GNUC__)
  return "Compilé avec GCC " + std::to_string(__GNUC__) + "." + std::to_string(__GNUC_MINOR__);
#else
  return "Compilé en C++17";
#endif
}

void TForm2::DessinerAPropos() {
  platform::TCanvas& c = Canvas();
  // The text boxes take the window's own colour. The frame is drawn as its
  // outline only: the buttons stand inside it on the same surface, and a
  // filled rectangle would paint over them.
  c.BrushColor = Color();
  c.BrushSolid = true;
  c.PenColor = platform::clBlack;
  // Frame from x 85 to 524 and y 10 to 279; the two vertical lines run to 280.
  c.Line(85, 10, 525, 10);
  c.Line(85, 279, 525, 279);
  c.Line(85, 10, 85, 280);
  c.Line(524, 10, 524, 280);

  const auto texte = [&c](int x, int y, int taille, platform::TColor couleur, bool gras, const std::string& t) {
    // Every font property is set on each call because the canvas keeps the last one set.
    c.Font.Name = "DejaVu Serif";
    c.Font.Size = taille;
    c.Font.Color = couleur;
    c.Font.Bold = gras;
    c.TextOut(x, y, t);
  };
  const platform::TColor rouge = 0x0000FF, marine = 0x800000;
  texte(189, 16, 24, rouge, true, "Carrelune");
  texte(160, 50, 11, marine, true, "Logiciel de manipulation des sudokus");
  const std::string version = "Version : " + GetInfoVersion() + " du " + DateVersion;
  texte(105, 163, 9, platform::clBlack, true, version);
  // Measured with the bold size-9 font of the version line just drawn.
  const int h3 = c.TextHeight(version);
  const std::string plateforme = LignePlateforme();
  texte(128, 163 + h3, 9, platform::clBlack, false, plateforme);
  const int w4 = c.TextWidth(plateforme), h4 = c.TextHeight(plateforme);
  // Same line as the platform text, 10 to the right of its end: with a width of 150 and a height
  // of 15 it starts at (288, 178).
  texte(128 + w4 + 10, 163 + h4, 9, platform::clBlack, false, LigneOutils());
}
