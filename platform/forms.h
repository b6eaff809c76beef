// Windows built from their embedded form resource, with their handlers bound
// by name, modal showing, the close query and key preview.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dialogs.h"

typedef struct _GtkBuilder GtkBuilder;

namespace platform {

class TForm {
public:
  // Builds the window `windowId` from the GtkBuilder text embedded under
  // `resource` (e.g. "/carrelune/tableau.ui"). Handlers are not connected
  // until BindHandlers, so that the form can register them first.
  TForm(const std::string& resource, const std::string& windowId);
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  GtkWidget* Window() const { return window_; }
  GtkWidget* Widget(const std::string& id) const;  // throws when missing
  TLabel Label(const std::string& id) const { return TLabel(Widget(id)); }
  TMenuItem MenuItem(const std::string& id) const { return TMenuItem(Widget(id)); }
  TPanel Panel(const std::string& id) const { return TPanel(Widget(id)); }
  TControl Control(const std::string& id) const { return TControl(Widget(id)); }
  TButton Button(const std::string& id) const { return TButton(Widget(id)); }
  // The fixed area the controls stand in; controls made at run time go there.
  TPanel ClientArea() const;
  // The form a widget stands in, or nullptr.
  static TForm* FormOf(GtkWidget* widget);

  // Registers the function that runs for the handler name the resource gives.
  void Handler(const std::string& name, std::function<void()> fn);
  // Connects every signal of the resource to its registered handler; an
  // unregistered name is a programming error and throws.
  void BindHandlers();

  std::string Caption() const;
  void SetCaption(const std::string& text);
  // The client area (below the menu bar) is what the form's size means.
  int Width() const;
  int Height() const;
  // Sets the client area's size and brings the window back to it, whatever
  // size it was given from outside.
  void SetClientSize(int width, int height);
  // The size the client area has on screen now.
  int ClientWidth() const;
  int ClientHeight() const;
  // The width the client area takes once the window has its size: the one
  // asked for, or more when the menu bar is wider. Known at once, also while
  // the window is still taking a new size.
  int SettledClientWidth() const;
  void SetPosition(int left, int top);
  TCanvas& Canvas() { return *canvas_; }
  // The background colour of the client area.
  TColor Color() const;

  void Show();
  // Shows the form modally, active, and returns its modal result once it is
  // set, or mrCancel when the window was closed.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int r);
  // Asks the form to close, through the close query, as its close box does.
  void Close();
  bool Closed() const { return closed_; }

  // Events of the form. OnActivate runs when the form
  // becomes the active window: shown modally, or given the focus back.
  std::function<void()> OnActivate;
  // Runs each time the form is about to be shown, before it is visible.
  std::function<void()> OnShow;
  // Runs right after the window was asked on screen, while the X server maps
  // it and before its first paint: work that needs no reply from the server
  // (loading fonts, say) is done here while the server is busy anyway.
  std::function<void()> OnShown;
  std::function<void()> OnResize;
  std::function<void()> OnPaint;
  std::function<bool()> OnCloseQuery;  // returns whether the form may close
  std::function<void()> OnDestroy;
  // Key preview: the form sees every key before its controls; returns true
  // when the key was used and must go no further.
  std::function<bool(uint16_t key, TShiftState shift)> OnKeyDown;

  // Delivers a key as the window would (tests use it too).
  bool KeyDown(uint16_t key, TShiftState shift);

  // Runs `fn` once through the handler dispatch when the toolkit has nothing
  // more urgent to do (pending paints done), unless the form is gone by then.
  void QueueIdle(std::function<void()> fn);

protected:
  GtkBuilder* builder_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* client_ = nullptr;

private:
  friend struct FormSignals;
  void Destroyed();
  void Activate();
  std::map<std::string, std::function<void()>> handlers_;
  std::vector<std::string> unbound_;
  std::unique_ptr<TWindowCanvas> canvas_;
  int modalResult_ = mrNone;
  bool modal_ = false;
  bool closed_ = false;
  bool active_ = false;
  bool inResize_ = false;
  struct IdleCall;
  std::vector<unsigned> idles_;
};

// Tests only: a function run once each time a form is shown modally, once it
// is active and before the user could act, so a test can work in a dialog that
// a command creates and shows itself. Empty (the default): nothing runs.
void SetModalFormHook(std::function<void(TForm&)> hook);

// The application object: toolkit start, the event loop, the command line.
namespace Application {
void Initialize(int& argc, char**& argv);
// Shows the main form and runs the event loop until it has closed.
void Run(TForm& mainForm);
// Handles every pending event (tests drive the windows with it).
void ProcessMessages();
int ParamCount();
std::string ParamStr(int i);  // 0: the running program's path
std::string ExeName();
}  // namespace Application

}  // namespace platform
