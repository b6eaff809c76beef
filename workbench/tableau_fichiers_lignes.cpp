/*
 * Checks a problem text's size before it is written, and splits one cell line into shown
 * characters, excluded characters and the given flag.
 */
#include "workbench/tableau_fichiers_lignes.h"

#include "platform/errors.h"
#include "platform/noms.h"

void VerifierTailleProbleme(const std::string& chemin, const std::string& texte) {
  if (texte.size() <= TailleMaxiProbleme) return;
  // TailleMaxiProbleme >> 20 gives the limit in Mio: 1 for 1 << 20 bytes.
  throw platform::EInOutError("Impossible d'écrire le fichier « " + platform::NomAffiche(chemin) + " » : ",
                              "il dépasserait " + std::to_string(TailleMaxiProbleme >> 20) +
                                  " Mio, la plus grande taille admise pour un problème. Raccourcissez son "
                                  "commentaire.");
}

ContenuCase LireLigneCase(const std::string& ligne) {
  ContenuCase c;
  bool exclusion = false;
  // Each '-' marks only the next character as excluded: "5-3-7" gives afficher "5" and ignorer
  // "37".
  for (const char ch : ligne) {
    if (ch == '-') {
      exclusion = true;
    } else if (ch == 'i') {
      // So "-i3" is read as a given with "3" excluded.
      c.fixe = true;  // an exclusion still pending stays pending
    } else if (exclusion) {
      c.ignorer += ch;
      exclusion = false;
    } else {
      c.afficher += ch;
    }
  }
  return c;
}
