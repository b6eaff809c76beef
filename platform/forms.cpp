/*
 * Wraps GTK windows described in GtkBuilder resources as TForm objects, and keeps the
 * application's command line and main form. The constructor loads the description, finds the
 * window and an optional "ClientArea" widget, stores the form's pointer on the window, and
 * connects window signals to the static FormSignals functions, which forward to the form's members
 * and run user callbacks through Dispatch. Named handlers given with Handler are connected to the
 * description's signals only when BindHandlers is called, so every Handler call must come first.
 * Run shows the main form and enters the main loop, which ends when that form is destroyed;
 * ShowModal runs a loop of its own until a modal result is set or the form closes.
 */
#include "platform/forms.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

#include "platform/keys.h"
#include "platform/noms.h"

namespace platform {

namespace {

// Key under which each window carries its TForm pointer; FormOf reads it back from any widget, and
// the destructor clears it.
const char kFormKey[] = "platform-form";
// The command line after gtk_init has removed the toolkit's options; ParamCount and ParamStr read
// it.
std::vector<std::string> g_args;
// The form given to Run: modal forms are made transient for it, and its destruction quits the main
// loop.
TForm* g_mainForm = nullptr;
// Runs on each modal form once it is shown and active, before its loop starts.
std::function<void(TForm&)> g_modalHook;

// The bytes are copied into the string before the GBytes is released.
std::string LoadResourceText(const std::string& path) {
  GError* err = nullptr;
  GBytes* bytes = g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &err);
  if (!bytes) {
    std::string msg = "form resource missing: " + path + (err ? std::string(": ") + err->message : "");
    if (err) g_error_free(err);
    throw std::logic_error(msg);
  }
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data, size);
  g_bytes_unref(bytes);
  return text;
}

// Only Shift, Control and the first modifier (taken as Alt) are kept; any other modifier bit is
// dropped.
TShiftState ShiftOf(guint state) {
  TShiftState s = 0;
  if (state & GDK_SHIFT_MASK) s |= ssShift;
  if (state & GDK_CONTROL_MASK) s |= ssCtrl;
  if (state & GDK_MOD1_MASK) s |= ssAlt;
  return s;
}

}  // namespace

// Static trampolines for the GTK signals; each receives the TForm as its user data.
struct FormSignals {
  static void Connect(GtkBuilder*, GObject* object, const gchar* signal, const gchar* handler,
                      GObject*, GConnectFlags flags, gpointer data) {
    auto* form = static_cast<TForm*>(data);
    // The std::function's address becomes the signal's data, with no destroy notify: the entry in
    // handlers_ must stay at the same place for as long as the window can emit the signal.
    auto it = form->handlers_.find(handler);
    if (it == form->handlers_.end()) {
      // No exception may cross GTK's C frames: report it once we are back.
      form->unbound_.push_back(handler);
      return;
    }
    auto* fn = &it->second;
    // Any signal arguments after the emitting object are ignored; only the stored function is
    // called.
    GCallback cb = G_CALLBACK(+[](GObject*, gpointer f) {
      Dispatch(*static_cast<std::function<void()>*>(f));
    });
    g_signal_connect_data(object, signal, cb, fn, nullptr, flags);
  }
  static gboolean Delete(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<TForm*>(data)->Close();
    // Returning TRUE stops GTK from destroying the window itself, so Close and its close query
    // always decide.
    return TRUE;  // the form destroys itself when the close query allows it
  }
  static void Destroy(GtkWidget*, gpointer data) { static_cast<TForm*>(data)->Destroyed(); }
  static gboolean Focus(GtkWidget*, GdkEventFocus*, gpointer data) {
    static_cast<TForm*>(data)->Activate();
    return FALSE;
  }
  static gboolean FocusOut(GtkWidget*, GdkEventFocus*, gpointer data) {
    static_cast<TForm*>(data)->active_ = false;
    return FALSE;
  }
  static gboolean Configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    auto* f = static_cast<TForm*>(data);
    // A configure that arrives while OnResize is still running (for instance, because it processes
    // events) is dropped rather than nested.
    if (f->OnResize && !f->inResize_) {
      f->inResize_ = true;
      Dispatch(f->OnResize);
      f->inResize_ = false;
    }
    return FALSE;
  }
  static gboolean Expose(GtkWidget*, GdkEventExpose*, gpointer data) {
    auto* f = static_cast<TForm*>(data);
    if (!f->OnPaint) return FALSE;
    // The whole paint draws through one context.
    f->canvas_->Lock();
    Dispatch(f->OnPaint);
    f->canvas_->Unlock();
    return FALSE;
  }
  // TRUE when OnKeyDown used the key, which stops GTK's own handling of it.
  static gboolean Key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* f = static_cast<TForm*>(data);
    return f->KeyDown(VirtualKeyFromEvent(event), ShiftOf(event->state)) ? TRUE : FALSE;
  }
};

TForm::TForm(const std::string& resource, const std::string& windowId) {
  const std::string text = LoadResourceText(resource);
  builder_ = gtk_builder_new();
  GError* err = nullptr;
  if (!gtk_builder_add_from_string(builder_, text.data(), text.size(), &err)) {
    std::string msg = "form resource " + resource + " unreadable: " + (err ? err->message : "");
    if (err) g_error_free(err);
    g_object_unref(builder_);
    throw std::logic_error(msg);
  }
  window_ = Widget(windowId);
  g_object_set_data(G_OBJECT(window_), kFormKey, this);
  client_ = GTK_WIDGET(gtk_builder_get_object(builder_, "ClientArea"));
  // Gives the client area a GDK window of its own, so that it receives expose events and the
  // canvas can draw on it.
  if (client_) gtk_widget_set_has_window(client_, TRUE);
  canvas_ = std::make_unique<TWindowCanvas>(client_ ? client_ : window_);
  g_signal_connect(window_, "delete-event", G_CALLBACK(FormSignals::Delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(FormSignals::Destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(FormSignals::Focus), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(FormSignals::FocusOut), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(FormSignals::Configure), this);
  g_signal_connect(window_, "key-press-event", G_CALLBACK(FormSignals::Key), this);
  g_signal_connect(client_ ? client_ : window_, "expose-event", G_CALLBACK(FormSignals::Expose), this);
}

// Owned by the GLib source: its destroy notify deletes it, whether the call ran or the source was
// removed.
struct TForm::IdleCall {
  TForm* form;
  std::function<void()> fn;
  guint id;
};

// The id is recorded so that the destructor can remove calls still pending. The callback first
// removes its own id, then runs only if the form has not closed.
void TForm::QueueIdle(std::function<void()> fn) {
  auto* call = new IdleCall{this, std::move(fn), 0};
  call->id = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* c = static_cast<IdleCall*>(data);
        auto& pending = c->form->idles_;
        pending.erase(std::remove(pending.begin(), pending.end(), c->id), pending.end());
        if (!c->form->closed_) Dispatch(c->fn);
        return G_SOURCE_REMOVE;
      },
      call, [](gpointer data) { delete static_cast<IdleCall*>(data); });
  idles_.push_back(call->id);
}

// When the window is still alive, the form's pointer and its own signal handlers are detached
// before the window is destroyed, so that the destroy signal does not reach the form that is being
// deleted.
TForm::~TForm() {
  for (const unsigned id : idles_) g_source_remove(id);
  if (window_ && !closed_) {
    g_object_set_data(G_OBJECT(window_), kFormKey, nullptr);
    g_signal_handlers_disconnect_matched(window_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    if (client_)
      g_signal_handlers_disconnect_matched(client_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    gtk_widget_destroy(window_);
  }
  if (builder_) g_object_unref(builder_);
  if (g_mainForm == this) g_mainForm = nullptr;
}

GtkWidget* TForm::Widget(const std::string& id) const {
  GObject* o = gtk_builder_get_object(builder_, id.c_str());
  if (!o || !GTK_IS_WIDGET(o)) throw std::logic_error("form has no widget " + id);
  return GTK_WIDGET(o);
}

TPanel TForm::ClientArea() const {
  if (!client_) throw std::logic_error("form has no ClientArea");
  return TPanel(client_);
}

// Null for a widget that is in no form's window, or whose form has already cleared its pointer.
TForm* TForm::FormOf(GtkWidget* widget) {
  GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  return top ? static_cast<TForm*>(g_object_get_data(G_OBJECT(top), kFormKey)) : nullptr;
}

void TForm::Handler(const std::string& name, std::function<void()> fn) { handlers_[name] = std::move(fn); }

// Connect cannot throw across GTK's C frames, so it collects the names it cannot find, and only
// the first of them is reported.
void TForm::BindHandlers() {
  unbound_.clear();
  gtk_builder_connect_signals_full(builder_, &FormSignals::Connect, this);
  if (!unbound_.empty()) throw std::logic_error("no handler bound for " + unbound_.front());
}

std::string TForm::Caption() const {
  const char* t = gtk_window_get_title(GTK_WINDOW(window_));
  return t ? t : "";
}
void TForm::SetCaption(const std::string& text) {
  gtk_window_set_title(GTK_WINDOW(window_), NomAffiche(text).c_str());
}

// The size request, not the size on screen: -1 when none has been set.
int TForm::Width() const {
  gint w = -1, h = -1;
  gtk_widget_get_size_request(client_ ? client_ : window_, &w, &h);
  return w;
}
int TForm::Height() const {
  gint w = -1, h = -1;
  gtk_widget_get_size_request(client_ ? client_ : window_, &w, &h);
  return h;
}
void TForm::SetClientSize(int width, int height) {
  GtkWidget* target = client_ ? client_ : window_;
  gint w = -1, h = -1;
  gtk_widget_get_size_request(target, &w, &h);
  // Asked again for the size it has (each activation and configure does),
  // the window is left alone: a new layout would repaint the whole of it.
  const bool changed = w != width || h != height;
  if (changed) {
    gtk_widget_set_size_request(target, width, height);
    if (!client_) gtk_window_resize(GTK_WINDOW(window_), width, height);
  }
  // A size forced on the window from outside is undone: GTK does not fight a
  // fixed-size window's resize by itself.
  GdkWindow* gw = gtk_widget_get_window(window_);
  if (gw) {
    GtkRequisition req;
    gtk_widget_size_request(window_, &req);
    if (gdk_window_get_width(gw) != req.width || gdk_window_get_height(gw) != req.height) {
      gdk_window_resize(gw, req.width, req.height);
      gtk_widget_queue_resize(window_);
      return;
    }
  }
  if (changed) gtk_widget_queue_resize(window_);
}

// The allocation, which is valid only once GTK has laid out the window; before that,
// SettledClientWidth gives the width.
int TForm::ClientWidth() const {
  GtkAllocation a;
  gtk_widget_get_allocation(client_ ? client_ : window_, &a);
  return a.width;
}

int TForm::SettledClientWidth() const {
  // The window cannot be resized: it takes exactly its own request, which
  // is the widest of its menu bar and its client area's.
  GtkRequisition req;
  gtk_widget_size_request(window_, &req);
  // The border lies on both sides: a request of 420 with a border of 6 gives a width of 408.
  return req.width - 2 * int(gtk_container_get_border_width(GTK_CONTAINER(window_)));
}

int TForm::ClientHeight() const {
  GtkAllocation a;
  gtk_widget_get_allocation(client_ ? client_ : window_, &a);
  return a.height;
}
void TForm::SetPosition(int left, int top) { gtk_window_move(GTK_WINDOW(window_), left, top); }

TColor TForm::Color() const {
  GtkWidget* w = client_ ? client_ : window_;
  GtkStyle* style = gtk_widget_get_style(w);
  if (!style) return 0xEDEDED;
  const GdkColor& c = style->bg[GTK_STATE_NORMAL];
  // Each 16-bit GdkColor channel keeps its high byte, with red in the low byte and blue in the
  // high byte: a red of 0xEDED becomes 0xED. Without a style the result is 0xEDEDED.
  return TColor(c.red >> 8) | TColor(c.green >> 8) << 8 | TColor(c.blue >> 8) << 16;
}

void TForm::Show() {
  if (OnShow) Dispatch(OnShow);
  // OnShow may have closed the form, in which case nothing is shown.
  if (closed_) return;
  gtk_widget_show(window_);
  if (OnShown) {
    // The map is sent now, not when the loop next waits: the server maps the
    // window while we go on.
    gdk_display_flush(gtk_widget_get_display(window_));
    Dispatch(OnShown);
  }
}

int TForm::ShowModal() {
  modalResult_ = mrNone;
  modal_ = true;
  gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
  if (g_mainForm && g_mainForm != this)
    gtk_window_set_transient_for(GTK_WINDOW(window_), GTK_WINDOW(g_mainForm->Window()));
  if (OnShow) Dispatch(OnShow);
  gtk_widget_show(window_);
  // A modal form is active once shown, whenever the focus reaches it; it is
  // asked for, as the window manager may leave it elsewhere.
  gtk_window_present(GTK_WINDOW(window_));
  Activate();
  if (g_modalHook) Dispatch([this] { g_modalHook(*this); });
  while (modalResult_ == mrNone && !closed_) gtk_main_iteration();
  modal_ = false;
  active_ = false;
  if (!closed_) gtk_widget_hide(window_);
  // A loop that ends without a result (the window was destroyed) counts as mrCancel. The window is
  // hidden rather than destroyed, so the form can be shown again.
  return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::SetModalResult(int r) { modalResult_ = r; }

// OnActivate runs once each time the form gains the focus, because FocusOut clears active_.
void TForm::Activate() {
  if (active_) return;
  active_ = true;
  if (OnActivate) Dispatch(OnActivate);
}

void TForm::Close() {
  if (closed_) return;
  // A close query that fails (its save could not write, say) has not said
  // the window may close: what it was guarding would be lost.
  bool canClose = !OnCloseQuery;
  if (OnCloseQuery) Dispatch([&] { canClose = OnCloseQuery(); });
  if (!canClose) return;
  // Closing a modal form only ends its loop; ShowModal then hides the window.
  if (modal_) {
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    return;
  }
  // The destroy signal then calls Destroyed.
  gtk_widget_destroy(window_);
}

void TForm::Destroyed() {
  // Set before OnDestroy runs, so that idle calls, Close and a modal loop all see the form as
  // gone.
  closed_ = true;
  if (OnDestroy) Dispatch(OnDestroy);
  // The main loop is quit only when the program is running inside one.
  if (g_mainForm == this && gtk_main_level() > 0) gtk_main_quit();
}

bool TForm::KeyDown(uint16_t key, TShiftState shift) {
  bool used = false;
  if (OnKeyDown) Dispatch([&] { used = OnKeyDown(key, shift); });
  return used;
}

void SetModalFormHook(std::function<void(TForm&)> hook) { g_modalHook = std::move(hook); }

namespace Application {

void Initialize(int& argc, char**& argv) {
  // Must run before any form is built.
  gtk_init(&argc, &argv);
  // After the toolkit has taken its own options out of the command line.
  g_args.assign(argv, argv + argc);
}

void Run(TForm& mainForm) {
  g_mainForm = &mainForm;
  mainForm.Show();
  // OnShow may already have closed the main form, in which case the loop is never entered.
  if (!mainForm.Closed()) gtk_main();
}

// Handles only the events already waiting, without ever blocking.
void ProcessMessages() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The program's name is not counted.
int ParamCount() { return g_args.empty() ? 0 : int(g_args.size()) - 1; }

std::string ParamStr(int i) {
  // Index 0 is the executable's path; an index out of range gives "".
  if (i == 0) return ExeName();
  return i > 0 && size_t(i) < g_args.size() ? g_args[size_t(i)] : std::string();
}

std::string ExeName() {
  char buf[PATH_MAX];
  // readlink does not end the text with a NUL, so its length is used; when it fails, argv[0] is
  // used instead.
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, size_t(n));
  return g_args.empty() ? std::string() : g_args[0];
}

}  // namespace Application

}  // namespace platform
