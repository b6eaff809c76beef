// One cell line of a problem or snapshot file, as the reader takes it.
#pragma once
#include <string>

struct ContenuCase {
  std::string afficher;
  std::string ignorer;
  bool fixe = false;
};

// One cell line: the shown digits, then "i" for a given, else "-" and each
// excluded digit. Other characters are kept as shown characters, as files
// written by other means may hold them; the commands that meet them say so.
ContenuCase LireLigneCase(const std::string& ligne);
