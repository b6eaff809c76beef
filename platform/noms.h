// File names as the user sees them and as the settings store keeps them.
// A name is bytes: a file saved under another encoding than UTF-8 keeps
// its bytes, so that it still opens; only its display is converted.
#pragma once
#include <string>

namespace platform {

// The one rule for showing a name wherever it is drawn (window caption,
// recent files, printed title, message boxes): its valid UTF-8 sequences as
// they are, every other byte read as Latin-1. A UTF-8 text is unchanged.
std::string NomAffiche(const std::string& octets);

// The text with each control or format character (Unicode categories Cc and
// Cf: the invisible and direction-changing ones, U+200B, U+202E, U+FEFF...)
// replaced by `by`, so that a name shows what it holds; its characters are
// read by the rule above.
std::string ReplaceInvisibleCharacters(const std::string& text, char by);

// A path as a text of the settings store, which holds UTF-8 only: a UTF-8
// path as it is, any other as a file: URI that keeps its bytes. The reverse
// gives back the path's bytes, and a stored text without the URI as it is.
std::string CheminEnReglage(const std::string& chemin);
std::string CheminDeReglage(const std::string& texte);

}  // namespace platform
