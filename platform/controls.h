// Thin handles on the widgets of a form: what the program reads and sets on
// them, and nothing of GTK in sight.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/canvas.h"

typedef struct _GtkWidget GtkWidget;

namespace platform {

// Shift state of a key or mouse event.
enum TShiftBits : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };
using TShiftState = unsigned;
enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Runs a handler: what it lets escape is shown in the generic error box, and
// the program goes on.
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
  // The order in which Tab visits the panel's children.
  void SetTabOrder(const std::vector<TControl>& order);
  // The controls standing on the panel: its widgets and its graphic images.
  int ControlCount() const;
};

struct GraphicHost;

enum TImageKind {
  ikWindowed,  // a widget with a window of its own
  // No window of its own: the panel paints its picture, kept on the X
  // server, in its own expose, and hands it the clicks that fall on it.
  ikGraphic
};

// An image control that keeps its own picture and repaints itself from it.
class TImage : public TControl {
public:
  using MouseHandler =
      std::function<void(TImage& sender, TMouseButton button, TShiftState shift, int x, int y)>;

  TImage(TPanel& parent, const std::string& name, int left, int top, int width, int height,
         TImageKind kind = ikWindowed);
  ~TImage() override;
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  // A graphic image answers these itself, having no widget.
  std::string Name() const;
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  bool Visible() const;
  void SetVisible(bool v);

  TPicture& Canvas() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  void SetOnMouseDown(MouseHandler h) { onMouseDown_ = std::move(h); }
  // Delivers a mouse press as the widget would (tests use it too).
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  void SetOnDblClick(std::function<void()> h) { onDblClick_ = std::move(h); }
  // Delivers a double click as the widget would (tests use it too).
  void DblClick();
  // Puts the image behind every other control of its parent, which stay
  // visible and clickable where it overlaps them; it then gets no mouse
  // events. Only before the image is first shown.
  void SendToBack();

private:
  friend struct GraphicHost;
  static void Changed(void* self, int x, int y, int w, int h);
  TPicture picture_;
  MouseHandler onMouseDown_;
  std::function<void()> onDblClick_;
  // A graphic image's own state; host_ is its panel's, null once that is gone.
  GraphicHost* host_ = nullptr;
  std::string name_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = false;
};

// A canvas on a widget's own window, drawn straight onto the screen.
class TWindowCanvas : public TCanvas {
public:
  explicit TWindowCanvas(GtkWidget* widget) : widget_(widget) {}
  ~TWindowCanvas() override;
  // Between the two, every drawing shares one context (a paint of the window).
  void Lock();
  void Unlock();

protected:
  cairo_t* Begin() override;
  void End(cairo_t* cr, int x, int y, int w, int h) override;
  bool StampsText() const override { return true; }

private:
  GtkWidget* widget_;
  cairo_t* held_ = nullptr;
  int locks_ = 0;
};

// --- Controls of dialogs -------------------------------------------------
// Handles like TLabel: the widget belongs to its parent container, so it goes
// with its form, or earlier through FreeAndNil. Those made at run time are put
// into a form's client area (TForm::ClientArea) or a panel at their position.

// Destroys a control made at run time; the handle must not be used after.
void DestroyControl(GtkWidget* widget);
template <class C>
void FreeAndNil(C& control) {
  DestroyControl(control.Handle());
  control = C();
}

// A label made at run time, sized to its text.
TLabel CreateLabel(TPanel& parent, const std::string& name, int left, int top,
                   const std::string& caption);

class TButton : public TControl {
public:
  using TControl::TControl;
  std::string Caption() const;
  void SetCaption(const std::string& text);
  // Once the click handlers have run, a non-zero modal result becomes the
  // result of the form that holds the button, which ends its modal showing.
  int ModalResult() const;
  void SetModalResult(int result);
  // The default button is pressed by the Enter key, wherever the focus is,
  // unless the focus is on another button.
  bool Default() const;
  void SetDefault(bool d);
  // Presses the button as a click would (tests use it too).
  void Click();
};

class TCheckBox : public TControl {
public:
  using TControl::TControl;
  using ChangeHandler = std::function<void(TCheckBox sender)>;
  static TCheckBox Create(TPanel& parent, const std::string& name, int left, int top,
                          const std::string& caption);
  std::string Caption() const;
  bool Checked() const;
  // Runs the change handler when the state changes, as a click does.
  void SetChecked(bool c);
  void SetOnChange(ChangeHandler h);
};

// Radio buttons with the same parent form one group: at most one is checked,
// and none is until one is chosen.
class TRadioButton : public TControl {
public:
  using TControl::TControl;
  using ClickHandler = std::function<void(TRadioButton sender)>;
  static TRadioButton Create(TPanel& parent, const std::string& name, int left, int top,
                             const std::string& caption);
  std::string Caption() const;
  bool Checked() const;
  // Checking runs the click handler, as a click does.
  void SetChecked(bool c);
  void SetOnClick(ClickHandler h);
};

// A one-line text field of a form resource.
class TEdit : public TControl {
public:
  using TControl::TControl;
  std::string Text() const;
  void SetText(const std::string& text);
  // Runs when the focus leaves the field (Tab, a click elsewhere in its
  // window, a button taking the focus).
  void SetOnExit(std::function<void()> h);
};

enum TScrollStyle { ssNone, ssAutoVertical };

// A multi-line text, word-wrapped, read and filled line by line.
class TMemo : public TControl {
public:
  using TControl::TControl;
  static TMemo Create(TPanel& parent, const std::string& name, int left, int top, int width,
                      int height);
  // The lines as the user sees them; the line end after the last one does
  // not make another, empty, line.
  std::vector<std::string> Lines() const;
  // Adds a line at the end. A line that is not UTF-8 is taken as Latin-1, so
  // that a comment written elsewhere still shows every character.
  void Append(const std::string& line);
  void Clear();
  void SetScrollBars(TScrollStyle s);
  GtkWidget* TextView() const;  // the editing widget, inside the scrolled frame
};

// Runs OnTimer every Interval milliseconds while enabled, on the user-interface
// thread, from the event loop.
class TTimer {
public:
  TTimer() = default;
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  void SetOnTimer(std::function<void()> h);

private:
  static int Elapsed(void* self);
  void Restart();
  std::function<void()> onTimer_;
  unsigned source_ = 0;
  int interval_ = 1000;
  bool enabled_ = true;
};

}  // namespace platform
