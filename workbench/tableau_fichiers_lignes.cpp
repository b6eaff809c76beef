#include "workbench/tableau_fichiers_lignes.h"

ContenuCase LireLigneCase(const std::string& ligne) {
  ContenuCase c;
  bool exclusion = false;
  for (const char ch : ligne) {
    if (ch == '-') {
      exclusion = true;
    } else if (ch == 'i') {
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
