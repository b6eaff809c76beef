// A PNG's pixels as Cairo reads it: premultiplied ARGB, one 32-bit word a pixel.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>

namespace commun {

class Png {
public:
  explicit Png(const std::string& chemin) : s_(cairo_image_surface_create_from_png(chemin.c_str())) {}
  ~Png() { cairo_surface_destroy(s_); }
  Png(const Png&) = delete;
  Png& operator=(const Png&) = delete;
  // Whether the file was read as a picture.
  bool Lu() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
  int Largeur() const { return cairo_image_surface_get_width(s_); }
  int Hauteur() const { return cairo_image_surface_get_height(s_); }
  // The pixel at (x, y), which must lie in the picture.
  uint32_t Argb(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s_) +
                                             y * cairo_image_surface_get_stride(s_))[x];
  }

private:
  cairo_surface_t* s_;
};

}  // namespace commun
