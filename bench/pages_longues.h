// Long pages for the grid loader, made from the three fixture pages: saved
// pages of any size as users save them (ordinary HTML around the grid, or
// between every two cells), and pages whose grid never ends (inputs without a
// value up to the page's end, cell tags that no tag end follows). The
// benchmark times them; the fuzz target starts from them.
#ifndef CARRELUNE_BENCH_PAGES_LONGUES_H
#define CARRELUNE_BENCH_PAGES_LONGUES_H

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pages {

inline std::string lire(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Ordinary HTML as a saved page holds it before and after its grid: menus,
// scripts, tables, forms, pictures and paragraphs, varied by the seed.
class Html {
 public:
  explicit Html(uint64_t graine) : x_(graine | 1) {}

  std::string operator()(std::size_t taille) {
    std::string s;
    s.reserve(taille + 1024);
    while (s.size() < taille) bloc(s);
    s.resize(taille);
    // Not cut inside a tag or a character: the page goes on after it.
    const std::size_t fin = s.rfind('\n');
    if (fin != std::string::npos) s.resize(fin + 1);
    return s + std::string(taille - s.size(), ' ');
  }

 private:
  uint64_t x_;

  uint32_t nb(uint32_t n) {
    x_ ^= x_ << 13;
    x_ ^= x_ >> 7;
    x_ ^= x_ << 17;
    return static_cast<uint32_t>(x_ % n);
  }

  const char* mot() {
    static const char* const mots[] = {
        "grille",    "facile",   "moyen",    "difficile", "solution", "accueil", "jeux",      "mots",
        "fléchés",   "croisés",  "archives", "semaine",   "journal",  "abonné",  "connexion", "rubrique",
        "programme", "télé",     "soirée",   "cinéma",    "météo",    "sport",   "culture",   "économie",
        "région",    "contact",  "mentions", "publicité", "partager", "article", "commentaire", "lecture",
        "chiffre",   "case",     "ligne",    "colonne",   "bloc",     "niveau",  "astuce",    "règle"};
    return mots[nb(sizeof mots / sizeof mots[0])];
  }

  std::string mots(uint32_t n) {
    std::string s = mot();
    for (uint32_t k = 1; k < n; ++k) s += std::string(" ") + mot();
    return s;
  }

  void bloc(std::string& s) {
    const std::string a = mot();
    const std::string b = mot();
    const std::string n = std::to_string(nb(1000));
    switch (nb(7)) {
      case 0:
        s += "<nav class=\"menu menu-" + a + "\"><ul>\n";
        for (uint32_t k = 2 + nb(8); k > 0; --k) {
          const std::string m = mot();
          s += "<li class=\"menu-item\"><a href=\"/" + a + "/" + m + ".html\" title=\"" + mots(2) + "\">" + m +
               "</a></li>\n";
        }
        s += "</ul></nav>\n";
        break;
      case 1:
        s += "<script type=\"text/javascript\">\nvar " + a + "_" + n + " = document.getElementById(\"" + b +
             "\");\nif (" + a + "_" + n + " && " + a + "_" + n + ".offsetWidth > " + n + ") { " + a + "_" + n +
             ".className = \"" + mots(2) + "\"; }\nfor (var i = 0; i < " + std::to_string(nb(50)) +
             "; i++) { tab[i] = \"" + b + "-\" + i; }\nwindow.dataLayer = window.dataLayer || []; "
             "dataLayer.push({'event': '" + a + "', 'id': " + n + "});\n</script>\n";
        break;
      case 2:
        s += "<table class=\"classement\"><tr><th>" + a + "</th><th>" + b + "</th><th>points</th></tr>\n";
        for (uint32_t k = 1 + nb(6); k > 0; --k) {
          s += "<tr><td class=\"nom\">" + mots(2) + "</td><td>" + std::to_string(nb(100)) + "</td><td>" +
               std::to_string(nb(10000)) + "</td></tr>\n";
        }
        s += "</table>\n";
        break;
      case 3:
        s += "<form action=\"/recherche\" method=\"get\" class=\"" + a + "\"><label for=\"q" + n + "\">" + b +
             "</label><input type=\"text\" id=\"q" + n + "\" name=\"q\" value=\"" + mot() +
             "\"><input type=\"submit\" value=\"Chercher\"></form>\n";
        break;
      case 4:
        s += "<div class=\"encart " + a + "\"><a href=\"/" + b + "/" + n + ".html\"><img src=\"/images/" + a +
             "-" + n + ".jpg\" alt=\"" + mots(3) + "\" width=\"" + std::to_string(80 + nb(200)) +
             "\" height=\"90\"></a><span class=\"legende\">" + mots(4) + "</span></div>\n";
        break;
      case 5:
        s += "<!-- " + mots(3) + " " + n + " -->\n<link rel=\"stylesheet\" href=\"/css/" + a + ".css?v=" + n +
             "\">\n";
        break;
      default:
        s += "<p class=\"texte\">" + mots(6 + nb(20)) + ", " + mots(3 + nb(10)) + ". <a href=\"/" + a +
             ".html\">" + b + "</a> " + mots(4 + nb(8)) + ".</p>\n";
        break;
    }
  }
};

// s with every `de` made `vers`.
inline std::string sans(std::string s, const std::vector<std::pair<std::string, std::string>>& remplacements) {
  for (const auto& r : remplacements) {
    for (std::size_t i = s.find(r.first); i != std::string::npos; i = s.find(r.first, i + r.second.size())) {
      s.replace(i, r.first.size(), r.second);
    }
  }
  return s;
}

// Ordinary HTML that holds no marker of any site's cells: the filler that
// may go among the cells of a grid.
inline std::string htmlSansCases(Html& html, std::size_t taille) {
  return sans(html(taille), {{"<input", "<button"}, {"value=", "title="}, {"<td", "<th"}, {"</td", "</th"}});
}

// The fixture as a saved page of about `taille` bytes: three quarters of
// ordinary HTML before its grid (menus, scripts, tables), one after.
inline std::string typique(const std::string& fixture, std::size_t taille, uint64_t graine) {
  Html html(graine);
  const std::size_t reste = taille > fixture.size() ? taille - fixture.size() : 0;
  const std::size_t corps = fixture.find("<body>") + 6;
  const std::size_t finCorps = fixture.rfind("</body>");
  return fixture.substr(0, corps) + "\n" + html(reste * 3 / 4) + fixture.substr(corps, finCorps - corps) +
         html(reste - reste * 3 / 4) + fixture.substr(finCorps);
}

// The fixture with ordinary HTML before each of its cells (before each
// `debutDeCase`): the scan reads the whole page to collect the 81 cells.
inline std::string etalee(const std::string& fixture, const std::string& debutDeCase, std::size_t taille,
                          uint64_t graine) {
  Html html(graine);
  std::vector<std::size_t> cases;
  for (std::size_t i = fixture.find(debutDeCase); i != std::string::npos; i = fixture.find(debutDeCase, i + 1)) {
    cases.push_back(i);
  }
  const std::size_t reste = taille > fixture.size() ? taille - fixture.size() : 0;
  std::string page;
  page.reserve(taille + 4096);
  std::size_t de = 0;
  for (std::size_t i : cases) {
    page.append(fixture, de, i - de);
    page += htmlSansCases(html, reste / cases.size());
    de = i;
  }
  return page.append(fixture, de, std::string::npos);
}

// e-sudoku: 82 inputs without a value and one cell end, at the very end of
// the page.
inline std::string entreesSansFin(std::size_t taille, uint64_t graine) {
  Html html(graine);
  std::string page = "<html><head><title>e-sudoku</title></head><body>\n" + html(taille / 2) +
                     "<table class=\"tableau\"><tr>\n";
  for (int n = 0; n < 82; ++n) {
    page += "<td><input type=\"text\" name=\"sudoku[" + std::to_string(n / 9 % 9) + "][" + std::to_string(n % 9) +
            "]\" size=\"1\" maxlength=\"1\">\n";
  }
  const std::string fin = "</td></tr></table>\n<div id=\"numero\">Grille 4521 </div></body></html>\n";
  const std::size_t deja = page.size() + fin.size();
  return page + htmlSansCases(html, taille > deja ? taille - deja : 0) + fin;
}

// lesudokulobs: a cell marker that no tag end follows.
inline std::string caseSansFinDeBalise(std::size_t taille, uint64_t graine) {
  Html html(graine);
  std::string page = "<html><head><title>Le sudoku du Nouvel Obs</title></head><body>\n" + html(taille / 2) +
                     "<div class=\"bloc center\"><b>N°</b> 1234 - difficile<br />\n<div id=\"grille\">\n"
                     "<div id=\"case1\" class=\"case fixe\"";
  return page + sans(html(taille > page.size() ? taille - page.size() : 0), {{">", " "}});
}

// lesudokulobs: a good cell, ordinary HTML, then a cell that no tag end
// follows.
inline std::string caseSansFinUnSurDeux(std::size_t taille, uint64_t graine) {
  Html html(graine);
  std::string page = "<html><head><title>Le sudoku du Nouvel Obs</title></head><body>\n" + html(taille / 4) +
                     "<div class=\"bloc center\"><b>N°</b> 1234 - difficile<br />\n<div id=\"grille\">\n"
                     "<div id=\"case1\" class=\"case fixe\">5</div>\n" +
                     html(taille / 4) + "<div id=\"case2\" class=\"case\"";
  return page + sans(html(taille > page.size() ? taille - page.size() : 0), {{">", " "}});
}

}  // namespace pages

#endif
