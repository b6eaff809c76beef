// libFuzzer target for the reader of problem and snapshot files: the file's
// lines, then each of the 81 cell lines into a cell's contents. Whatever the
// bytes, a cell holds no line end and no marker of the format, and a cell
// written back as the writer lays it out reads back the same.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "tests/fuzz/fuzz_commun.h"
#include "workbench/tableau_fichiers_lignes.h"

namespace {

constexpr char kCible[] = "problem file reader";

// A cell line as the writer lays it out.
std::string Ecrire(const ContenuCase& c) {
  std::string l = c.afficher;
  if (c.fixe) return l + "i";
  for (char ch : c.ignorer) (l += '-') += ch;
  return l;
}

bool Marqueur(char c) { return c == '\n' || c == '\r' || c == '-' || c == 'i'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The reader takes a path: an in-memory file stands for the disk.
  static fuzz::FichierEnMemoire fichier("probleme.sdq");
  fichier.Remplir(data, size);
  const std::string& chemin = fichier.Chemin();
  std::vector<std::string> lignes;
  try {
    lignes = platform::ReadTextLines(chemin, TailleMaxiProbleme);
  } catch (const platform::EInOutError&) {
    std::abort();  // an in-memory file is always readable
  }
  size_t octets = 0;
  for (const std::string& l : lignes) {
    octets += l.size();
    for (char c : l) EXIGER(c != '\n' && c != '\r', "a line holds a line end", l);
  }
  size_t finsDeLigne = 0, octetsDeFin = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\r') ++octetsDeFin;
    if (data[i] == '\n' || (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n'))) ++finsDeLigne;
  }
  EXIGER(octets + octetsDeFin == size, "bytes lost or added", std::to_string(octets));
  EXIGER(lignes.size() == finsDeLigne + (size > 0 && data[size - 1] != '\n' && data[size - 1] != '\r' ? 1 : 0),
         "not one line per line end", std::to_string(lignes.size()));

  std::string reecrit;
  std::vector<ContenuCase> cases;
  for (std::size_t n = 0; n < 81; ++n) {
    const ContenuCase c = LireLigneCase(n < lignes.size() ? lignes[n] : std::string());
    for (char ch : c.afficher) EXIGER(!Marqueur(ch), "a shown character is a marker", c.afficher);
    for (char ch : c.ignorer) EXIGER(!Marqueur(ch), "an excluded character is a marker", c.ignorer);
    cases.push_back(c);
    reecrit += Ecrire(c) + "\n";
  }
  // The file as the program saves these cells: the same cells come back
  // (a given keeps no exclusion: the writer drops them).
  fichier.Remplir(reecrit.data(), reecrit.size());
  const std::vector<std::string> relues = platform::ReadTextLines(chemin, TailleMaxiProbleme);
  EXIGER(relues.size() == 81, "a saved file does not hold 81 lines", std::to_string(relues.size()));
  for (std::size_t n = 0; n < 81; ++n) {
    const ContenuCase c = LireLigneCase(relues[n]);
    EXIGER(c.afficher == cases[n].afficher, "shown digits changed", relues[n]);
    EXIGER(c.fixe == cases[n].fixe, "the given flag changed", relues[n]);
    EXIGER(c.ignorer == (cases[n].fixe ? std::string() : cases[n].ignorer), "exclusions changed", relues[n]);
  }
  return 0;
}
