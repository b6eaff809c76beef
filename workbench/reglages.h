// Every stored setting once: its name in the settings store, its variable,
// its range, its default, in the order the first run writes it. The
// defaults, the store's reading and writing, the range check and the
// preferences' refusals all follow from this one table.
//
// The ranges are those within which each number keeps the program working:
// what the preferences dialog can produce, widened where a hand edit does no
// harm, and narrow enough that GTK, Cairo and Pango accept every size and no
// layout sum leaves 32 bits. Checked when the settings are loaded and when the
// preferences dialog commits them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/errors.h"
#include "platform/registry.h"

// The main window's last problem folder and its recent problem files, kept
// in the store with the settings.
extern std::string CheminProblemes;
extern std::array<std::string, 6> MRU;

namespace parametrage {

// Narrower windows hold no usable grid: a smaller width is taken as this one.
constexpr int32_t LargeurFormMini = 93;
// Wider than any screen, and the 81 cell pictures would no longer fit in
// memory (nor the sizes in 32 bits): a larger width is taken as this one.
constexpr int32_t LargeurFormMaxi = 4000;
// The cell sizes and window heights those two widths give (the extremes of
// every width between them).
constexpr int32_t DimCaseMini = 10;
constexpr int32_t DimCaseMaxi = 396;
constexpr int32_t HauteurFormMini = 152;
constexpr int32_t HauteurFormMaxi = 3830;
// A grid gap: the dialog makes at most 39 (a tenth of the largest cell).
constexpr int32_t EcartMaxi = 100;
// Font sizes in points, on screen and on paper: Pango takes sizes up to
// 2097151, but a glyph far larger than any cell or page only costs time.
// 0 is what the dialog's size field may hold (a layout not computed) and is
// drawn at the smallest size.
constexpr int32_t TaillePoliceMini = 0;
constexpr int32_t TaillePoliceMaxi = 1000;
// Places inside a cell: a large font puts them outside the cell, on either
// side, by about its own size; sums of two of them stay far from overflow.
constexpr int32_t PositionCaseMaxi = 20000;
// Stored colours: red, green and blue, no top byte (what the dialog makes).
constexpr int32_t CouleurMaxi = 0xFFFFFF;
// Printer pixels: wider than a page at 2400 dots per inch, and the page
// layout's sums of sixteen of them stay within 32 bits.
constexpr int32_t ImpressionMaxi = 32767;

// An integer: where it lives, its bounds (both included) and its default.
struct TPlage {
  int32_t* reglage;
  int32_t mini, maxi, defaut;
  bool Contient(int32_t v) const { return v >= mini && v <= maxi; }
};
// A boolean, stored as the integer 0 or 1; any integer but 0 reads as true.
struct TBooleen {
  bool* reglage;
  bool defaut;
};
// A text. The main window's last problem folder and recent files have no
// default: the window sets them. An empty recent file is never written over
// the stored one, except by the first run, which writes them all empty.
// A path keeps its bytes whatever their encoding (see CheminEnReglage).
struct TTexte {
  std::string* reglage;
  const std::string* defaut;
  bool fichierRecent = false;
  bool chemin = false;
};
// A key code, in the key of key codes: the low 16 bits of the stored integer.
// No range: any 16-bit code is a key.
struct TTouche {
  uint16_t* reglage;
  uint16_t defaut;
};

// The field of the preferences dialog that shows a setting, and the part it
// plays there. Every field is filled from its setting when the dialog opens.
struct TChamp {
  enum Role {
    Aucun,         // not in the dialog
    Interrupteur,  // a check box, committed first on OK
    Couleur,       // a colour field (its swatch is the field's name without "Val")
    Largeur,       // the main window width: the cell size follows from it
    Police,        // a font control: OK commits the layout laid out from it
    Impression,    // a print field, committed after the width and the fonts
    Espacement,    // committed last
  };
  Role role = Aucun;
  const char* id = nullptr;
  // How a refusal names the field.
  const char* libelle = nullptr;
  // A colour field's place in the panel, down the left column, then down
  // the right one: the dialog loads and commits the colours in that order.
  int place = 0;
  // "Par défaut" puts the setting's default into the field; the width and
  // the label spacing keep what they hold.
  bool RemisParDefaut() const { return role != Aucun && role != Largeur && role != Espacement; }
};

// One stored setting: its name in the store, what it holds and where the
// preferences show it.
struct TReglage {
  std::string nom;
  std::variant<TPlage, TBooleen, TTexte, TTouche> valeur;
  TChamp champ = {};
};

// The values of the settings key in the order the first run writes them, then
// those of the key of key codes in theirs.
const std::vector<TReglage>& TableDesReglages();
// The range of the integer stored under `nom`; null for any other name.
const TPlage* PlageDe(const std::string& nom);

// The two keys of the store, below HKEY_CURRENT_USER.
inline constexpr char CleParametres[] = "Software\\CarreluneLaz";
inline constexpr char CleTouches[] = "Software\\CarreluneLaz\\Touches";

// The main window's uses of an open store. On the first run (no settings
// key): creates both keys and writes every value from its setting, the recent
// files empty; true then.
bool EcrirePremiereFois(platform::TRegistry& reg);
// Reads every value the store holds over its setting (a value of another type
// than its setting's is left), then RamenerDansPlages; what that returned.
std::vector<std::string> LireReglages(platform::TRegistry& reg);
// Writes every value from its setting, recreating a key that vanished.
void EcrireReglages(platform::TRegistry& reg);
// Writes the last problem folder and the recent files.
void EcrireFichiersRecents(platform::TRegistry& reg);

// The main window's uses of the store, each on the store of that moment,
// telling the user of a file it could not read and of numbers it put back
// in their range. At the start: every default, then on the first run the
// store written whole (true then); on a later run the values loaded over the
// defaults. Then the saves after the preferences and the keyboard learning,
// and after a problem file was read or written.
bool CreerRegistre();
void ChargerRegistre();
void MiseAJourRegistre();
void MiseAJourRegistreMRU();

// Puts back its default in every integer setting outside its range, and
// empties every recent file that cannot name a file (platform::PeutNommerFichier);
// the store names of those settings, in the order of the store.
std::vector<std::string> RamenerDansPlages();

// A number typed for a setting that lies outside its range.
class EHorsPlage : public platform::Exception {
public:
  using platform::Exception::Exception;
};

// The integer value of `texte` for the setting stored under `nom`: the
// conversion error of a text that is not an integer, EHorsPlage naming the
// field by `libelle` and giving the bounds when it lies outside the range.
int32_t EntierDansPlage(const std::string& texte, const std::string& nom, const std::string& libelle);

}  // namespace parametrage
