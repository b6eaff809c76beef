// Files and folders as the tests make and read them: a temporary folder of
// the test's own, removed afterwards, and whole files read and written byte
// for byte (no line-end translation on the way).
#pragma once
#include <string>
#include <vector>

namespace commun {

// A fresh folder in the system's temporary folder, named after `prefixe`;
// it is removed with everything in it when the object goes, and a removal
// that fails is a failure of the test.
class DossierTemporaire {
public:
  explicit DossierTemporaire(const std::string& prefixe = "carrelune-test");
  ~DossierTemporaire();
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  const std::string& Chemin() const { return chemin_; }

private:
  std::string chemin_;
};

// The whole file; "" when it cannot be read.
std::string Contenu(const std::string& chemin);
// Writes a whole file, creating its folder as a user's earlier session would
// have; a file it cannot write fails the test.
void Ecrire(const std::string& chemin, const std::string& texte);
// The names in a folder, sorted: the listing order of the disk is no contract.
std::vector<std::string> Fichiers(const std::string& dossier);

}  // namespace commun
