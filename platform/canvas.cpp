#include "platform/canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <tuple>

namespace platform {

namespace {

void SetSource(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

// One Pango context per resolution for the process: layouts are cheap to make
// from it, and text measured anywhere is measured the same way. The screen
// (96 pixels per inch) hints its glyphs; a printed page is scaled, so there
// the metrics stay unhinted and a measured text keeps its size on paper.
PangoContext* SharedContext(int ppi = 96) {
  static std::map<int, PangoContext*> contexts;
  auto it = contexts.find(ppi);
  if (it != contexts.end()) return it->second;
  PangoFontMap* map = pango_cairo_font_map_get_default();
  PangoContext* c = pango_font_map_create_context(map);
  pango_cairo_context_set_resolution(c, double(ppi));
  cairo_font_options_t* opts = cairo_font_options_create();
  if (ppi == 96) {
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
  } else {
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
  }
  pango_cairo_context_set_font_options(c, opts);
  cairo_font_options_destroy(opts);
  contexts.emplace(ppi, c);
  return c;
}

PangoFontDescription* Description(const TFont& f) {
  static std::map<std::tuple<std::string, int, bool>, PangoFontDescription*> cache;
  auto key = std::make_tuple(f.Name, f.Size, f.Bold);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, f.Name.c_str());
  pango_font_description_set_size(d, (f.Size > 0 ? f.Size : 1) * PANGO_SCALE);
  pango_font_description_set_weight(d, f.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  cache.emplace(key, d);
  return d;
}

PangoLayout* MakeLayout(PangoContext* ctx, const TFont& f, const std::string& text) {
  PangoLayout* layout = pango_layout_new(ctx);
  pango_layout_set_font_description(layout, Description(f));
  if (g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), int(text.size()));
  } else {
    // Pango draws nothing of a text that is not UTF-8, as a problem named
    // after a file of another encoding is: read as Latin-1, which every
    // byte is, as the program's other texts are.
    gchar* u = g_convert(text.data(), gssize(text.size()), "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
    pango_layout_set_text(layout, u ? u : "", -1);
    g_free(u);
  }
  return layout;
}

}  // namespace

void TCanvas::Extent(const std::string& text, int& w, int& h) {
  PangoLayout* layout = MakeLayout(SharedContext(PixelsPerInch()), Font, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  w = logical.width;
  h = logical.height;
  g_object_unref(layout);
}

int TCanvas::TextWidth(const std::string& text) {
  int w, h;
  Extent(text, w, h);
  return w;
}

int TCanvas::TextHeight(const std::string& text) {
  int w, h;
  Extent(text, w, h);
  return h;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  cairo_t* cr = Begin();
  if (!cr) return;
  PangoContext* ctx = SharedContext(PixelsPerInch());
  pango_cairo_update_context(cr, ctx);
  PangoLayout* layout = MakeLayout(ctx, Font, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  if (BrushSolid) {
    SetSource(cr, BrushColor);
    cairo_rectangle(cr, x, y, logical.width, logical.height);
    cairo_fill(cr);
  }
  SetSource(cr, Font.Color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  End(cr, x, y, logical.width, logical.height);
}

void TCanvas::Line(int x1, int y1, int x2, int y2) {
  cairo_t* cr = Begin();
  if (!cr) return;
  SetSource(cr, PenColor);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  int bx, by, bw, bh;
  if (x1 == x2 || y1 == y2) {
    // Straight lines cover exactly the pixels from the start up to the end.
    const int l = x1 < x2 ? x1 : x2, t = y1 < y2 ? y1 : y2;
    int w = x1 == x2 ? 1 : (x1 < x2 ? x2 - x1 : x1 - x2);
    int h = y1 == y2 ? 1 : (y1 < y2 ? y2 - y1 : y1 - y2);
    const int sl = x1 <= x2 ? l : l + 1, st = y1 <= y2 ? t : t + 1;
    cairo_rectangle(cr, sl, st, w, h);
    cairo_fill(cr);
    bx = sl, by = st, bw = w, bh = h;
  } else {
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    cairo_stroke(cr);
    bx = (x1 < x2 ? x1 : x2) - 1;
    by = (y1 < y2 ? y1 : y2) - 1;
    bw = (x1 < x2 ? x2 - x1 : x1 - x2) + 3;
    bh = (y1 < y2 ? y2 - y1 : y1 - y2) + 3;
  }
  End(cr, bx, by, bw, bh);
}

void TCanvas::FillRect(int left, int top, int right, int bottom) {
  cairo_t* cr = Begin();
  if (!cr) return;
  SetSource(cr, BrushColor);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
  End(cr, left, top, right - left, bottom - top);
}

TPicture::TPicture() = default;

TPicture::~TPicture() {
  if (surface_) cairo_surface_destroy(surface_);
}

void TPicture::SetSize(int width, int height) {
  if (surface_ && width == width_ && height == height_) return;
  if (surface_) cairo_surface_destroy(surface_);
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
}

TColor TPicture::Pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint32_t argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
  const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  return r | (g << 8) | (b << 16);
}

bool TPicture::LoadFromFile(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(png);
    return false;
  }
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  cairo_t* cr = Begin();
  cairo_set_source_surface(cr, png, 0, 0);
  cairo_rectangle(cr, 0, 0, w < width_ ? w : width_, h < height_ ? h : height_);
  cairo_fill(cr);
  cairo_surface_destroy(png);
  End(cr, 0, 0, width_, height_);
  return true;
}

cairo_t* TPicture::Begin() {
  if (!surface_) SetSize(1, 1);
  return cairo_create(surface_);
}

void TPicture::End(cairo_t* cr, int x, int y, int w, int h) {
  cairo_destroy(cr);
  if (onChange_) onChange_(onChangeData_, x, y, w, h);
}

}  // namespace platform
