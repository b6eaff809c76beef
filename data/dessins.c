/* Draws the program's own pictures: the logo of the about box and of the
 * desktop icon (a grid under a crescent moon, "carré" and "lune"), and the
 * copyleft sign. Run by the build; written here so that no picture of the
 * project comes from anywhere else.
 *
 * Usage: dessins SHARE_DIR. Writes
 *   SHARE_DIR/carrelune/Images/Carrelune.png   48 x 48
 *   SHARE_DIR/carrelune/Images/copyleft.png    50 x 50
 *   SHARE_DIR/icons/hicolor/NxN/apps/carrelune.png, N = 48, 128, 256
 * Each file is written under a temporary name and renamed, so a build that
 * stops half-way leaves no truncated picture behind. */
#include <cairo.h>
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

static int creer_dossiers(const char *chemin) {
  char tampon[4096];
  size_t n = strlen(chemin);
  if (n >= sizeof tampon) return -1;
  memcpy(tampon, chemin, n + 1);
  for (char *p = tampon + 1; *p; ++p) {
    if (*p != '/') continue;
    *p = '\0';
    if (mkdir(tampon, 0755) != 0 && errno != EEXIST) return -1;
    *p = '/';
  }
  return 0;
}

static int ecrire(cairo_surface_t *s, const char *dossier, const char *nom) {
  char chemin[4096], provisoire[4200];
  if (snprintf(chemin, sizeof chemin, "%s/%s", dossier, nom) >= (int)sizeof chemin) return -1;
  snprintf(provisoire, sizeof provisoire, "%s.tmp", chemin);
  if (creer_dossiers(chemin) != 0) {
    fprintf(stderr, "dessins: cannot create the folder of %s\n", chemin);
    return -1;
  }
  if (cairo_surface_write_to_png(s, provisoire) != CAIRO_STATUS_SUCCESS || rename(provisoire, chemin) != 0) {
    fprintf(stderr, "dessins: cannot write %s\n", chemin);
    remove(provisoire);
    return -1;
  }
  return 0;
}

/* The logo on a square of side `c`, drawn in units of a 48-pixel square. */
static cairo_surface_t *logo(int c) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c, c);
  cairo_t *cr = cairo_create(s);
  cairo_scale(cr, c / 48.0, c / 48.0);

  /* The night: a rounded square of deep blue. */
  const double r = 7, x0 = 1, y0 = 1, x1 = 47, y1 = 47;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.11, 0.16, 0.36);
  cairo_fill(cr);

  /* The grid: three by three cells, one of them given. */
  const double g = 7, pas = 10.5;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      cairo_rectangle(cr, g + j * pas, 14 + i * pas, pas - 1.5, pas - 1.5);
      if (i == 1 && j == 1)
        cairo_set_source_rgb(cr, 0.98, 0.83, 0.30);
      else
        cairo_set_source_rgb(cr, 0.90, 0.93, 1.0);
      cairo_fill(cr);
    }

  /* The moon: a disc with a smaller one taken out, above the grid's corner. */
  cairo_push_group(cr);
  cairo_arc(cr, 36, 11, 8.5, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.99, 0.88, 0.35);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_arc(cr, 32, 8, 7, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);

  cairo_destroy(cr);
  return s;
}

/* The copyleft sign: a ring around a C that opens to the left. */
static cairo_surface_t *copyleft(void) {
  cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 50, 50);
  cairo_t *cr = cairo_create(s);
  cairo_arc(cr, 25, 25, 23, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 3.5);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 25, 25, 11, -3 * M_PI / 4, 3 * M_PI / 4);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return s;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: dessins SHARE_DIR\n");
    return 2;
  }
  const char *share = argv[1];
  char dossier[4096];
  int erreurs = 0;

  snprintf(dossier, sizeof dossier, "%s/carrelune/Images", share);
  cairo_surface_t *s = logo(48);
  erreurs |= ecrire(s, dossier, "Carrelune.png");
  cairo_surface_destroy(s);
  s = copyleft();
  erreurs |= ecrire(s, dossier, "copyleft.png");
  cairo_surface_destroy(s);

  const int tailles[] = {48, 128, 256};
  for (size_t i = 0; i < sizeof tailles / sizeof tailles[0]; ++i) {
    snprintf(dossier, sizeof dossier, "%s/icons/hicolor/%dx%d/apps", share, tailles[i], tailles[i]);
    s = logo(tailles[i]);
    erreurs |= ecrire(s, dossier, "carrelune.png");
    cairo_surface_destroy(s);
  }
  return erreurs ? 1 : 0;
}
