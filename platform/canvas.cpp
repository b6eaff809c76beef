#include "platform/canvas.h"

#include <cairo.h>
#include <gdk/gdk.h>
#include <pango/pangocairo.h>

#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/noms.h"

namespace platform {

void SetSource(cairo_t* cr, TColor c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
}

namespace {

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
  // Pango draws nothing of a text that is not UTF-8, as the name of a
  // problem saved under another encoding may be; and the printed title is a
  // name, shown by the one rule like everywhere else.
  const std::string affiche = NomAffiche(text);
  pango_layout_set_text(layout, affiche.data(), int(affiche.size()));
  return layout;
}

}  // namespace

namespace {

using FontKey = std::tuple<std::string, int, bool>;

// A text measured once per font and resolution: the Pango logical extent.
struct Measure {
  int w = 0, h = 0;
};

Measure Measured(int ppi, const TFont& f, const std::string& text) {
  // Labels and digits are measured over and over with a handful of fonts.
  static std::map<std::tuple<int, FontKey, std::string>, Measure> cache;
  auto key = std::make_tuple(ppi, std::make_tuple(f.Name, f.Size, f.Bold), text);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  PangoLayout* layout = MakeLayout(SharedContext(ppi), f, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  if (cache.size() > 4096) cache.clear();  // a bound, should texts vary without end
  return cache[key] = Measure{logical.width, logical.height};
}

// A short text of one font at 96 pixels per inch, rendered once: the
// coverage of its glyphs (A8, over their ink box) and its logical extent.
// Stamping the coverage in a colour composites exactly what showing the
// layout composites, glyph for glyph, so the pixels are the same.
struct Stamp {
  Stamp() = default;
  Stamp(const Stamp&) = delete;
  Stamp& operator=(const Stamp&) = delete;
  Stamp(Stamp&& o) noexcept { *this = std::move(o); }
  Stamp& operator=(Stamp&& o) noexcept {
    std::swap(w, o.w), std::swap(h, o.h), std::swap(ix, o.ix), std::swap(iy, o.iy);
    std::swap(coverage, o.coverage), std::swap(onServer, o.onServer);
    return *this;
  }
  ~Stamp() {
    if (coverage) cairo_surface_destroy(coverage);
    if (onServer) cairo_surface_destroy(onServer);
  }
  int w = 0, h = 0;    // logical extent, the box the brush fills
  int ix = 0, iy = 0;  // the ink box's corner, from the text's origin
  cairo_surface_t* coverage = nullptr;  // null when the text has no ink
  cairo_surface_t* onServer = nullptr;  // the same coverage, uploaded once
};

Stamp MakeStamp(const TFont& f, const std::string& text) {
  PangoContext* ctx = SharedContext(96);
  Stamp s;
  // An image surface's font options, as every cell picture had when its
  // text was laid out there.
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* pc = cairo_create(probe);
  pango_cairo_update_context(pc, ctx);
  cairo_destroy(pc);
  cairo_surface_destroy(probe);
  PangoLayout* layout = MakeLayout(ctx, f, text);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout, &ink, &logical);
  s.w = logical.width;
  s.h = logical.height;
  if (ink.width > 0 && ink.height > 0) {
    // A pixel of margin: the pixel extents of the ink are rounded outwards,
    // the margin guards against a rounding of our own.
    s.ix = ink.x - 1;
    s.iy = ink.y - 1;
    s.coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, ink.width + 2, ink.height + 2);
    cairo_t* cr = cairo_create(s.coverage);
    cairo_move_to(cr, -s.ix, -s.iy);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(s.coverage);
  }
  g_object_unref(layout);
  return s;
}

// The stamps of one font, by text; a single character is found at once.
struct FontStamps {
  std::array<std::unique_ptr<Stamp>, 128> ascii;
  std::unordered_map<std::string, Stamp> others;
};

Stamp& StampOf(const TFont& f, const std::string& text) {
  // Never destroyed: at exit the X server's share goes with the connection.
  static auto& fonts = *new std::map<FontKey, FontStamps>;
  static FontStamps* last = nullptr;
  static FontKey lastKey;
  if (!last || std::get<1>(lastKey) != f.Size || std::get<2>(lastKey) != f.Bold ||
      std::get<0>(lastKey) != f.Name) {
    lastKey = std::make_tuple(f.Name, f.Size, f.Bold);
    // Fonts tried one after the other in the preferences are not all kept.
    if (fonts.size() >= 32 && fonts.find(lastKey) == fonts.end()) fonts.clear();
    last = &fonts[lastKey];
  }
  if (text.size() == 1 && static_cast<unsigned char>(text[0]) < 128) {
    auto& slot = last->ascii[static_cast<unsigned char>(text[0])];
    if (!slot) slot = std::make_unique<Stamp>(MakeStamp(f, text));
    return *slot;
  }
  auto it = last->others.find(text);
  if (it == last->others.end()) it = last->others.emplace(text, MakeStamp(f, text)).first;
  return it->second;
}

// Texts of a few characters (digits, labels) are stamped; longer ones vary
// too much to be worth keeping.
constexpr size_t kStampedLength = 4;

}  // namespace

bool TCanvas::Stamped(const std::string& text) const {
  // The stamps are rendered at 96 pixels per inch only.
  return StampsText() && PixelsPerInch() == 96 && text.size() <= kStampedLength;
}

void TCanvas::Extent(const std::string& text, int& w, int& h) {
  const Measure m = Measured(PixelsPerInch(), Font, text);
  w = m.w;
  h = m.h;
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
  if (Stamped(text)) {
    Stamp& s = StampOf(Font, text);
    cairo_t* cr = Begin();
    if (!cr) return;
    ++textsDrawn_;
    if (BrushSolid) {
      SetSource(cr, BrushColor);
      cairo_rectangle(cr, x, y, s.w, s.h);
      cairo_fill(cr);
    }
    int l = x, t = y, r = x + s.w, b = y + s.h;
    if (s.coverage) {
      cairo_surface_t* mask = s.coverage;
      cairo_surface_t* target = cairo_get_target(cr);
      if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        if (!s.onServer) {
          const int cw = cairo_image_surface_get_width(s.coverage);
          const int ch = cairo_image_surface_get_height(s.coverage);
          s.onServer = cairo_surface_create_similar(target, CAIRO_CONTENT_ALPHA, cw, ch);
          cairo_t* up = cairo_create(s.onServer);
          cairo_set_operator(up, CAIRO_OPERATOR_SOURCE);
          cairo_set_source_surface(up, s.coverage, 0, 0);
          cairo_paint(up);
          cairo_destroy(up);
        }
        mask = s.onServer;
      }
      SetSource(cr, Font.Color);
      cairo_mask_surface(cr, mask, x + s.ix, y + s.iy);
      const int mr = x + s.ix + cairo_image_surface_get_width(s.coverage);
      const int mb = y + s.iy + cairo_image_surface_get_height(s.coverage);
      if (x + s.ix < l) l = x + s.ix;
      if (y + s.iy < t) t = y + s.iy;
      if (mr > r) r = mr;
      if (mb > b) b = mb;
    }
    End(cr, l, t, r - l, b - t);
    return;
  }
  cairo_t* cr = Begin();
  if (!cr) return;
  ++textsDrawn_;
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

void TCanvas::PrepareText(const std::string& text) {
  if (Stamped(text)) {
    StampOf(Font, text);
    return;
  }
  cairo_t* cr = Begin();
  if (!cr) return;
  PangoContext* ctx = SharedContext(PixelsPerInch());
  pango_cairo_update_context(cr, ctx);
  PangoLayout* layout = MakeLayout(ctx, Font, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  End(cr, 0, 0, 0, 0);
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
  if (FillWhole(BrushColor, left, top, right, bottom)) return;
  cairo_t* cr = Begin();
  if (!cr) return;
  SetSource(cr, BrushColor);
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
  End(cr, left, top, right - left, bottom - top);
}

TPicture::TPicture() = default;

TPicture::~TPicture() { Release(); }

void TPicture::Release() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  if (pixmap_) g_object_unref(pixmap_);
  if (copy_) cairo_surface_destroy(copy_);
  cr_ = nullptr;
  surface_ = nullptr;
  pixmap_ = nullptr;
  copy_ = nullptr;
  copyValid_ = false;
  blank_ = false;
}

void TPicture::SetSize(int width, int height) {
  if (surface_ && width == width_ && height == height_) return;
  Release();
  width_ = width > 0 ? width : 1;
  height_ = height > 0 ? height : 1;
  if (onServer_ && gdk_display_get_default()) {
    // Most cells stay white for a long time: they need no pixmap yet.
    blank_ = true;
    blankColour_ = clBlack;
  } else {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
  }
}

void TPicture::Materialise() {
  GdkVisual* visual = gdk_visual_get_system();
  GdkPixmap* pm = gdk_pixmap_new(nullptr, width_, height_, gdk_visual_get_depth(visual));
  gdk_drawable_set_colormap(GDK_DRAWABLE(pm), gdk_colormap_get_system());
  pixmap_ = pm;
  cr_ = gdk_cairo_create(GDK_DRAWABLE(pm));
  surface_ = cairo_surface_reference(cairo_get_target(cr_));
  SetSource(cr_, blankColour_);
  cairo_paint(cr_);
  blank_ = false;
}

bool TPicture::FillWhole(TColor colour, int left, int top, int right, int bottom) {
  if (!blank_ || left > 0 || top > 0 || right < width_ || bottom < height_) return false;
  blankColour_ = colour;
  copyValid_ = false;
  if (onChange_) onChange_(onChangeData_, 0, 0, width_, height_);
  return true;
}

TColor TPicture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  if (blank_) return blankColour_;
  if (!surface_) return 0;
  cairo_surface_t* img = surface_;
  if (pixmap_) {
    if (!copyValid_) {
      if (!copy_) copy_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
      cairo_t* cr = cairo_create(copy_);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_surface(cr, surface_, 0, 0);
      cairo_paint(cr);
      cairo_destroy(cr);
      copyValid_ = true;
    }
    img = copy_;
  }
  cairo_surface_flush(img);
  const unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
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
  if (!surface_ && !blank_) SetSize(1, 1);
  if (blank_) Materialise();
  if (!cr_) cr_ = cairo_create(surface_);
  cairo_save(cr_);
  return cr_;
}

void TPicture::End(cairo_t* cr, int x, int y, int w, int h) {
  cairo_restore(cr);
  copyValid_ = false;
  if (onChange_) onChange_(onChangeData_, x, y, w, h);
}

}  // namespace platform
