/*
 * Makes a uniquely named temporary folder and removes its whole tree in the destructor. Also reads
 * and writes whole files in binary mode and lists a folder. Problems while cleaning up or writing
 * fixtures go to gtest's ADD_FAILURE instead of being thrown, so the test runs on and is marked
 * failed.
 */
#include "tests/commun/fichiers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace commun {

DossierTemporaire::DossierTemporaire(const std::string& prefixe) {
  std::string modele = (fs::temp_directory_path() / (prefixe + "-XXXXXX")).string();
  // mkdtemp fills in the XXXXXX in place, hence the writable copy.
  if (!mkdtemp(modele.data()))
    throw std::runtime_error("no temporary folder " + modele + ": " + std::strerror(errno));
  chemin_ = modele;
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing.
  fs::remove_all(chemin_, ec);
  if (ec) ADD_FAILURE() << "the temporary folder " << chemin_ << " stays: " << ec.message();
}

std::string Contenu(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Ecrire(const std::string& chemin, const std::string& texte) {
  const fs::path dossier = fs::path(chemin).parent_path();
  std::error_code ec;
  // A folder that cannot be made shows only through the stream check below, with ec's message
  // appended.
  if (!dossier.empty()) fs::create_directories(dossier, ec);
  std::ofstream out(chemin, std::ios::binary);
  out << texte;
  out.close();
  // A fixture that was never written would let the test check something else.
  if (!out) ADD_FAILURE() << "the fixture " << chemin << " could not be written" << (ec ? ": " + ec.message() : "");
}

std::vector<std::string> Fichiers(const std::string& dossier) {
  std::vector<std::string> noms;
  std::error_code ec;
  // A missing folder, or an error mid-listing, ends the loop with the names read so far, possibly
  // none.
  for (fs::directory_iterator e(dossier, ec), fin; !ec && e != fin; e.increment(ec))
    noms.push_back(e->path().filename().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

}  // namespace commun
