// Thin handles on the widgets of a form: what the program reads and sets on
// them, and nothing of GTK in sight.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/canvas.h"

typedef struct _GtkWidget GtkWidget;

namespace platform {

// Shift state of a key or mouse event.
enum TShiftBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Runs a handler as the class library does: what it lets escape is shown in
// the generic error box, and the program goes on.
void Dispatch(const std::function<void()>& handler);

class TControl {
public:
  explicit TControl(GtkWidget* widget = nullptr) : w_(widget) {}
  virtual ~TControl() = default;
  GtkWidget* Handle() const { return w_; }
  std::string Name() const;

  // Position inside the parent's fixed layout; size as requested.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int x);
  void SetTop(int y);
  void SetBounds(int left, int top, int width, int height);
  void SetSize(int width, int height);

  bool Visible() const;
  void SetVisible(bool v);
  bool Enabled() const;
  void SetEnabled(bool e);

protected:
  GtkWidget* w_;
};

class TLabel : public TControl {
public:
  using TControl::TControl;
  std::string Caption() const;
  void SetCaption(const std::string& text);
};

class TMenuItem : public TControl {
public:
  using TControl::TControl;
  std::string Caption() const;
  void SetCaption(const std::string& text);
  // Runs the item's command as a click would.
  void Click();
};

// A panel: a coloured surface whose children stand at fixed positions.
class TPanel : public TControl {
public:
  using TControl::TControl;
  void SetColor(TColor c);
  GtkWidget* Fixed() const;  // the container the children are put in
};

// An image control that keeps its own picture and repaints itself from it.
class TImage : public TControl {
public:
  using MouseHandler =
      std::function<void(TImage& sender, TMouseButton button, TShiftState shift, int x, int y)>;

  TImage(TPanel& parent, const std::string& name, int left, int top, int width, int height);
  ~TImage() override;
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  TPicture& Canvas() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  void SetOnMouseDown(MouseHandler h) { onMouseDown_ = std::move(h); }
  // Delivers a mouse press as the widget would (tests use it too).
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);

private:
  static void Changed(void* self, int x, int y, int w, int h);
  TPicture picture_;
  MouseHandler onMouseDown_;
};

// A canvas on a widget's own window, drawn straight onto the screen.
class TWindowCanvas : public TCanvas {
public:
  explicit TWindowCanvas(GtkWidget* widget) : widget_(widget) {}

protected:
  cairo_t* Begin() override;
  void End(cairo_t* cr, int x, int y, int w, int h) override;

private:
  GtkWidget* widget_;
};

}  // namespace platform
