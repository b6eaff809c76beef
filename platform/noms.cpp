#include "platform/noms.h"

#include <glib.h>

#include <cstdio>
#include <vector>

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

// Characters that would not show as themselves: controls (a line end
// breaks a menu item in two), format characters (the invisible ones and
// those that turn the text round, U+202E, U+2066...), the line and paragraph
// separators, and the fillers and joiners that draw nothing although they
// are letters or marks.
bool Invisible(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_SURROGATE:
      return true;
    default:
      break;
  }
  return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) ||
         c == 0x3164 || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// How an invisible character is shown: the usual escapes of C, by its code.
std::string Echappement(gunichar c) {
  switch (c) {
    case 0: return "\\0";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
  }
  char code[12];
  if (c < 0x100) std::snprintf(code, sizeof code, "\\x%02X", unsigned(c));
  else if (c < 0x10000) std::snprintf(code, sizeof code, "\\u%04X", unsigned(c));
  else std::snprintf(code, sizeof code, "\\U%08X", unsigned(c));
  return code;
}

// One character as shown, and the columns it takes.
struct Morceau {
  std::string texte;
  size_t colonnes;
};

}  // namespace

std::string NomAffiche(const std::string& octets, size_t largeur) {
  std::vector<Morceau> morceaux;
  size_t total = 0;
  ParCaractere(octets, [&](gunichar c, const char* debut, size_t n) {
    Morceau m;
    if (Invisible(c)) {
      m.texte = Echappement(c);
      m.colonnes = m.texte.size();
    } else {
      if (n > 1 || c < 0x80) {
        m.texte.assign(debut, n);
      } else {
        // The byte's Latin-1 character, written in UTF-8.
        char utf8[6];
        m.texte.assign(utf8, size_t(g_unichar_to_utf8(c, utf8)));
      }
      m.colonnes = g_unichar_iszerowidth(c) ? 0 : g_unichar_iswide(c) ? 2 : 1;
    }
    total += m.colonnes;
    morceaux.push_back(std::move(m));
  });
  std::string r;
  if (total <= largeur) {
    for (const Morceau& m : morceaux) r += m.texte;
    return r;
  }
  // Both ends, cut between characters, the ellipsis between them.
  const size_t place = largeur > 0 ? largeur - 1 : 0, placeDebut = (place + 1) / 2, placeFin = place - placeDebut;
  size_t debut = 0, colonnes = 0;
  while (debut < morceaux.size() && colonnes + morceaux[debut].colonnes <= placeDebut)
    colonnes += morceaux[debut++].colonnes;
  size_t fin = morceaux.size();
  colonnes = 0;
  while (fin > debut && colonnes + morceaux[fin - 1].colonnes <= placeFin) colonnes += morceaux[--fin].colonnes;
  // A mark that combines with the character before it goes with that one.
  while (fin < morceaux.size() && morceaux[fin].colonnes == 0) ++fin;
  for (size_t i = 0; i < debut; ++i) r += morceaux[i].texte;
  r += "\u2026";
  for (size_t i = fin; i < morceaux.size(); ++i) r += morceaux[i].texte;
  return r;
}

std::string TexteAffiche(const std::string& texte) {
  // Lines end with LF, CR or both, in either order, as the box shows them.
  std::string r;
  size_t debut = 0;
  for (;;) {
    const size_t fin = texte.find_first_of("\r\n", debut);
    r += NomAffiche(texte.substr(debut, fin == std::string::npos ? std::string::npos : fin - debut),
                    LargeurLigneMaxi);
    if (fin == std::string::npos) return r;
    r += texte[fin];
    debut = fin + 1;
  }
}

std::string ReplaceInvisibleCharacters(const std::string& text, char by) {
  std::string r;
  ParCaractere(text, [&](gunichar c, const char* debut, size_t n) {
    if (Invisible(c)) r += by;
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
