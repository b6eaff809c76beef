// libFuzzer target for the site table reader: whatever the file holds, the
// reading ends (records, then the end, or an error with its English message),
// every value handed out is a trimmed piece of one line of the file, and a
// second reading of the same file gives the same records.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "tests/fuzz/fuzz_commun.h"
#include "workbench/fetchini.h"

namespace {

constexpr char kCible[] = "site table reader";

const std::vector<std::string> kChamps = {"signature", "titre", "lib"};

struct Lecture {
  std::vector<std::vector<std::string>> records;
  std::string erreur;
};

Lecture Lire(const std::string& chemin, const std::string& contenu) {
  Lecture l;
  TIniFetching ini(chemin, int32_t(kChamps.size()), kChamps);
  // Each record takes at least one line: more records than lines is a loop.
  for (std::size_t tour = 0; tour <= contenu.size() + 1; ++tour) {
    try {
      if (!ini.FetchNext()) return l;
    } catch (const platform::EInOutError& e) {
      EXIGER(false, "an in-memory file could not be read", e.what());
    } catch (const platform::Exception& e) {
      l.erreur = e.what();
      return l;
    }
    std::vector<std::string> r;
    for (const std::string& champ : kChamps) {
      const std::string v = ini.GetValueByName(champ);
      EXIGER(v == ini.GetValueByName("TiTrE") || champ != "titre", "a field name depends on its case", v);
      EXIGER(v.find('\n') == std::string::npos && v.find('\r') == std::string::npos, "a value holds a line end", v);
      EXIGER(v.empty() || (static_cast<unsigned char>(v.front()) > 32 && static_cast<unsigned char>(v.back()) > 32),
             "a value is not trimmed", v);
      EXIGER(contenu.find(v) != std::string::npos, "a value is not in the file", v);
      r.push_back(v);
    }
    EXIGER(ini.GetValueByName("autre").empty(), "a field not asked for has a value", "autre");
    l.records.push_back(r);
  }
  EXIGER(false, "the reading never ends", contenu);
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static fuzz::FichierEnMemoire fichier("carrelune.ini");
  fichier.Remplir(data, size);
  const std::string& chemin = fichier.Chemin();
  const std::string contenu(reinterpret_cast<const char*>(data), size);
  const Lecture a = Lire(chemin, contenu);
  bool connue = a.erreur.empty();
  for (const char* message : {"= sign not found", "Unknown Field name", "Field in double"})
    connue = connue || a.erreur == message;
  EXIGER(connue, "an unexpected error", a.erreur);
  const Lecture b = Lire(chemin, contenu);
  EXIGER(a.records == b.records && a.erreur == b.erreur, "a second reading differs", contenu);
  return 0;
}
