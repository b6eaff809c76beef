#include "platform/noms.h"

#include <glib.h>

namespace platform {

namespace {

// Walks a name by the display rule: `f(c, debut, n)` for each character c,
// taken from the n bytes at `debut` (a valid UTF-8 sequence, or one other
// byte read as Latin-1).
template <class F>
void ParCaractere(const std::string& octets, F f) {
  const char* p = octets.data();
  const char* const fin = p + octets.size();
  while (p < fin) {
    const gunichar c = g_utf8_get_char_validated(p, fin - p);
    if (c < 0x110000) {
      const char* suite = g_utf8_next_char(p);
      f(c, p, size_t(suite - p));
      p = suite;
    } else {
      f(gunichar(static_cast<unsigned char>(*p)), p, size_t(1));
      ++p;
    }
  }
}

}  // namespace

std::string NomAffiche(const std::string& octets) {
  std::string r;
  ParCaractere(octets, [&](gunichar c, const char* debut, size_t n) {
    if (n > 1 || c < 0x80) {
      r.append(debut, n);
    } else {
      // The byte's Latin-1 character, written in UTF-8.
      char utf8[6];
      r.append(utf8, size_t(g_unichar_to_utf8(c, utf8)));
    }
  });
  return r;
}

std::string ReplaceInvisibleCharacters(const std::string& text, char by) {
  std::string r;
  ParCaractere(text, [&](gunichar c, const char* debut, size_t n) {
    const GUnicodeType type = g_unichar_type(c);
    if (type == G_UNICODE_FORMAT || type == G_UNICODE_CONTROL) r += by;
    else r.append(debut, n);
  });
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
