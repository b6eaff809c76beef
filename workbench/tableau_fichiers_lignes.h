// One cell line of a problem or snapshot file, as the reader takes it.
#pragma once
#include <cstddef>
#include <string>

// The largest problem or snapshot file read: many times what the program
// writes (81 short lines and a comment), and small enough to be read at
// once. A larger file is refused before it is read.
inline constexpr size_t TailleMaxiProbleme = size_t(1) << 20;

// A problem file is never written larger than it can be read back: throws
// EInOutError naming the file when `texte` passes TailleMaxiProbleme (only
// a comment of about that size can make it so), before anything is written.
void VerifierTailleProbleme(const std::string& chemin, const std::string& texte);

struct ContenuCase {
  std::string afficher;
  std::string ignorer;
  bool fixe = false;
};

// One cell line: the shown digits, then "i" for a given, else "-" and each
// excluded digit. Other characters are kept as shown characters, as files
// written by other means may hold them; the commands that meet them say so.
ContenuCase LireLigneCase(const std::string& ligne);
