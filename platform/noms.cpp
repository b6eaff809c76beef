#include "platform/noms.h"

#include <glib.h>

namespace platform {

std::string NomAffiche(const std::string& octets) {
  std::string r;
  const char* p = octets.data();
  const char* const fin = p + octets.size();
  while (p < fin) {
    const char* faux = nullptr;
    if (g_utf8_validate(p, fin - p, &faux)) {
      r.append(p, fin);
      break;
    }
    r.append(p, faux);
    // The byte's Latin-1 character, written in UTF-8.
    const unsigned char b = static_cast<unsigned char>(*faux);
    if (b < 0x80) {
      r += char(b);
    } else {
      r += char(0xC0 | (b >> 6));
      r += char(0x80 | (b & 0x3F));
    }
    p = faux + 1;
  }
  return r;
}

namespace {
constexpr char kUri[] = "file:///";
}

std::string CheminEnReglage(const std::string& chemin) {
  if (g_utf8_validate(chemin.data(), gssize(chemin.size()), nullptr)) return chemin;
  // A URI names an absolute path; a folder keeps its final slash.
  std::string absolu = chemin;
  if (!g_path_is_absolute(chemin.c_str())) {
    gchar* a = g_canonicalize_filename(chemin.c_str(), nullptr);
    absolu = a;
    g_free(a);
    if (chemin.back() == '/') absolu += '/';
  }
  gchar* uri = g_filename_to_uri(absolu.c_str(), nullptr, nullptr);
  std::string r = uri ? uri : chemin;
  g_free(uri);
  return r;
}

std::string CheminDeReglage(const std::string& texte) {
  if (texte.compare(0, sizeof kUri - 1, kUri) != 0) return texte;
  gchar* chemin = g_filename_from_uri(texte.c_str(), nullptr, nullptr);
  std::string r = chemin ? chemin : texte;
  g_free(chemin);
  return r;
}

}  // namespace platform
