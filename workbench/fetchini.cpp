#include "workbench/fetchini.h"

#include <cerrno>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/noms.h"

namespace {

std::string Minuscules(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// Blanks and control characters, every byte from 0 to 32, at both ends.
std::string Rogner(const std::string& s) {
  size_t debut = 0, fin = s.size();
  while (debut < fin && static_cast<unsigned char>(s[debut]) <= 32) ++debut;
  while (fin > debut && static_cast<unsigned char>(s[fin - 1]) <= 32) --fin;
  return s.substr(debut, fin - debut);
}

}  // namespace

TIniFetching::TIniFetching(const std::string& NameOfFile, int32_t NbFields, const std::vector<std::string>& Champs) {
  setFields(NameOfFile, NbFields, Champs);
}

TIniFetching::~TIniFetching() {
  Fermer();
  FieldsList.clear();
  ValuesList.clear();
}

void TIniFetching::setFields(const std::string& NameOfFile, int32_t NbFields, const std::vector<std::string>& Champs) {
  // A reader given a new file must not go on reading the old one.
  Fermer();
  iniName = NameOfFile;
  FileSet = true;
  FieldsCount = NbFields < 0 ? 0 : NbFields;
  FieldsList.assign(size_t(FieldsCount), std::string());
  ValuesList.assign(size_t(FieldsCount), std::string());
  for (size_t n = 0; n < size_t(FieldsCount); ++n) FieldsList[n] = Minuscules(Champs.at(n));
  FieldsSet = true;
}

void TIniFetching::Fermer() {
  if (iniFile) std::fclose(iniFile);
  iniFile = nullptr;
  FileOpen = false;
}

void TIniFetching::Echouer(const char* message) {
  Fermer();
  throw platform::Exception(message);
}

bool TIniFetching::LireLigne(std::string& ligne) {
  ligne.clear();
  int c = std::getc(iniFile);
  if (c == EOF) {
    if (std::ferror(iniFile)) {
      const int err = errno;
      Fermer();
      throw platform::EInOutError("Impossible de lire le fichier « " + platform::NomAffiche(iniName) + " » : " + std::strerror(err));
    }
    return false;
  }
  for (; c != EOF; c = std::getc(iniFile)) {
    if (c == '\n') return true;
    if (c == '\r') {
      const int suivant = std::getc(iniFile);
      if (suivant != '\n' && suivant != EOF) std::ungetc(suivant, iniFile);
      return true;
    }
    ligne += char(c);
  }
  if (std::ferror(iniFile)) {
    const int err = errno;
    Fermer();
    throw platform::EInOutError("Impossible de lire le fichier « " + platform::NomAffiche(iniName) + " » : " + std::strerror(err));
  }
  return true;
}

bool TIniFetching::FetchNext() {
  if (!FieldsSet || !FileSet) throw platform::Exception("Fields are not set");
  if (!FileOpen) {
    // Only a regular file counts: a pipe named here would block the reading.
    if (!platform::FileExists(iniName)) throw platform::Exception("File not found");
    iniFile = std::fopen(iniName.c_str(), "rb");
    if (!iniFile)
      throw platform::EInOutError("Impossible de lire le fichier « " + platform::NomAffiche(iniName) + " » : " + std::strerror(errno));
    FileOpen = true;
    // A byte-order mark, as Windows editors write one, is no part of the
    // first line.
    unsigned char debut[3];
    if (std::fread(debut, 1, 3, iniFile) != 3 || debut[0] != 0xEF || debut[1] != 0xBB || debut[2] != 0xBF)
      std::rewind(iniFile);
  }
  for (std::string& v : ValuesList) v.clear();

  std::vector<bool> vus(size_t(FieldsCount), false);
  size_t nbVus = 0;
  std::string ligne;
  bool lue = false;
  while (LireLigne(ligne)) {
    lue = true;
    if (ligne.empty() || ligne.find('[') != std::string::npos) continue;
    const size_t egal = ligne.find('=');
    if (egal == std::string::npos) Echouer("= sign not found");
    const std::string nom = Minuscules(Rogner(ligne.substr(0, egal)));
    const std::string valeur = Rogner(ligne.substr(egal + 1));
    size_t n = 0;
    while (n < FieldsList.size() && FieldsList[n] != nom) ++n;
    if (n == FieldsList.size()) Echouer("Unknown Field name");
    if (vus[n]) Echouer("Field in double");
    vus[n] = true;
    ValuesList[n] = valeur;
    if (++nbVus == vus.size()) return true;
  }
  // At the end already when the call began: the reading is over, and the
  // next call starts again from the first line.
  if (!lue) Fermer();
  // An incomplete last record is not handed out.
  for (std::string& v : ValuesList) v.clear();
  return false;
}

std::string TIniFetching::GetValueByName(const std::string& FieldName) const {
  const std::string nom = Minuscules(FieldName);
  for (size_t n = 0; n < FieldsList.size(); ++n)
    if (FieldsList[n] == nom) return ValuesList[n];
  return std::string();
}
