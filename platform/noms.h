// File names as the user sees them and as the settings store keeps them.
// A name is bytes: a file saved under another encoding than UTF-8 keeps
// its bytes, so that it still opens; only its display is converted.
#pragma once
#include <cstddef>
#include <string>

namespace platform {

// The widest a name is shown, in columns (a wide letter takes two): about
// the width of a screen at the usual font size. A menu item, a caption or a
// line of a box far wider than the screen shows nothing useful, and one
// wider than 32,767 pixels makes the X server refuse its window.
inline constexpr size_t LargeurNomMaxi = 100;
// The longest line of a box, in columns. A box wraps its lines, so that a
// long one only makes it taller: this much fills about half a screen, and
// holds whole every message the program makes of its own words and of names
// shown by the rule below (a list of settings, several names).
inline constexpr size_t LargeurLigneMaxi = 2000;

// The one rule for showing a name wherever it is shown (window caption,
// recent files, printed title, message and question boxes, the snapshot
// lists): its valid UTF-8 sequences as they are, every other byte read as
// Latin-1; each character that would not show as itself (a control
// character, an invisible or direction-changing one: U+200B, U+202E,
// U+2066, U+FEFF...) shown as an escape ("\n", "\t", "\0", "\x01",
// "\u202E"); and a name wider than `largeur` columns shortened by an
// ellipsis in its middle, so that both its ends show. A printable UTF-8 name
// of that width is unchanged; a shown name is shown unchanged again.
std::string NomAffiche(const std::string& octets, size_t largeur = LargeurNomMaxi);

// The text of a box, its lines ended by LF or CR: each line by the rule
// above, at most LargeurLigneMaxi columns wide.
std::string TexteAffiche(const std::string& texte);

// The text with each character that the rule above escapes replaced by
// `by`: a name to be given to a file keeps no character that cannot be seen.
std::string ReplaceInvisibleCharacters(const std::string& text, char by);

// A path as a text of the settings store, which holds UTF-8 only: a UTF-8
// path as it is, any other as a file: URI that keeps its bytes. The reverse
// gives back the path's bytes, and a stored text without the URI as it is.
std::string CheminEnReglage(const std::string& chemin);
std::string CheminDeReglage(const std::string& texte);

}  // namespace platform
