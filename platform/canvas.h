// Drawing on a picture (an image control's own surface) or on a window: pen,
// brush, font, TextOut, one-pixel lines.
#pragma once
#include <cstdint>
#include <string>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// Colours in their stored form: red in the low byte, then green, then blue.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;

// Makes the colour the source of the context's next drawings.
void SetSource(cairo_t* cr, TColor c);

struct TFont {
  std::string Name = "DejaVu Sans";
  int Size = 10;  // points, at 96 pixels per inch
  bool Bold = false;
  TColor Color = clBlack;
};

class TCanvas {
public:
  virtual ~TCanvas() = default;

  TColor PenColor = clBlack;
  TColor BrushColor = clWhite;
  bool BrushSolid = true;  // TextOut paints the text's box in the brush colour first
  TFont Font;

  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  // Lays the text out as TextOut would on this canvas, without drawing: the
  // font is found and loaded now rather than during the paint that shows it.
  void PrepareText(const std::string& text);
  // A one-pixel line from (x1, y1) towards (x2, y2), the end point excluded.
  void Line(int x1, int y1, int x2, int y2);
  // Fills left <= x < right, top <= y < bottom with the brush colour.
  void FillRect(int left, int top, int right, int bottom);

  // The texts TextOut has put on this canvas since it was made: what a
  // redraw costs shows here, whatever the machine's speed.
  long TextsDrawn() const { return textsDrawn_; }

protected:
  virtual cairo_t* Begin() = 0;
  virtual void End(cairo_t* cr, int x, int y, int w, int h) = 0;
  // Device pixels per inch: font sizes are points at this resolution.
  virtual int PixelsPerInch() const { return 96; }
  // Fills the whole canvas with one colour without drawing, when it can;
  // true when it did.
  virtual bool FillWhole(TColor, int /*left*/, int /*top*/, int /*right*/, int /*bottom*/) {
    return false;
  }
  // Whether short texts may be stamped from their glyphs' coverage, rendered
  // once per font: the same pixels as laying the text out each time, for a
  // surface whose font options are those of an image surface.
  virtual bool StampsText() const { return false; }

private:
  void Extent(const std::string& text, int& w, int& h);
  // Whether TextOut and PrepareText take the text from its stamp.
  bool Stamped(const std::string& text) const;
  long textsDrawn_ = 0;
};

// A picture that keeps its own pixels: a Cairo image surface (RGB24), or,
// once KeepOnServer has been called, a pixmap of the X server, which the
// screen is painted from without sending the pixels again.
class TPicture : public TCanvas {
public:
  TPicture();
  ~TPicture() override;
  TPicture(const TPicture&) = delete;
  TPicture& operator=(const TPicture&) = delete;

  // Before the first SetSize; falls back to an image surface without a display.
  // Such a picture gets its pixmap on its first drawing other than filling it
  // whole: until then it is one colour (black at first), which Blank tells.
  void KeepOnServer() { onServer_ = true; }
  bool OnServer() const { return onServer_; }
  void SetSize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Null while the picture is blank.
  cairo_surface_t* Surface() const { return surface_; }
  bool Blank(TColor& colour) const {
    colour = blankColour_;
    return blank_;
  }
  // The colour of one pixel, in the stored form; for tests and printing.
  TColor Pixel(int x, int y) const;
  // Loads a PNG file into the picture: at its own size from the top-left
  // corner, neither scaled nor centred, clipped to the picture, over what the
  // picture held (which shows through its transparent parts). False, and the
  // picture unchanged, when the file is missing or not a readable PNG.
  bool LoadFromFile(const std::string& path);

  // Called after every change, so that the control showing it repaints.
  void SetOnChange(void (*fn)(void*, int, int, int, int), void* data) {
    onChange_ = fn;
    onChangeData_ = data;
  }

protected:
  cairo_t* Begin() override;
  void End(cairo_t* cr, int x, int y, int w, int h) override;
  bool StampsText() const override { return true; }
  bool FillWhole(TColor colour, int left, int top, int right, int bottom) override;

private:
  void Release();
  void Materialise();
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;  // kept for the picture's life: one context for all its drawings
  void* pixmap_ = nullptr;  // the server's pixmap behind surface_, when on the server
  // The server's pixels as last read back (tests and printing read pixels).
  mutable cairo_surface_t* copy_ = nullptr;
  mutable bool copyValid_ = false;
  bool onServer_ = false;
  bool blank_ = false;
  TColor blankColour_ = clBlack;
  int width_ = 0;
  int height_ = 0;
  void (*onChange_)(void*, int, int, int, int) = nullptr;
  void* onChangeData_ = nullptr;
};

}  // namespace platform
