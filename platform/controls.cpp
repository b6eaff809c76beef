#include "platform/controls.h"

#include <gtk/gtk.h>

#include "platform/dialogs.h"
#include "platform/errors.h"

namespace platform {

void Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

namespace {
int ChildProp(GtkWidget* w, const char* prop) {
  GtkWidget* parent = w ? gtk_widget_get_parent(w) : nullptr;
  if (!parent || !GTK_IS_FIXED(parent)) return 0;
  gint v = 0;
  gtk_container_child_get(GTK_CONTAINER(parent), w, prop, &v, nullptr);
  return v;
}

int RequestedSize(GtkWidget* w, bool width) {
  if (!w) return 0;
  gint rw = -1, rh = -1;
  gtk_widget_get_size_request(w, &rw, &rh);
  int v = width ? rw : rh;
  if (v < 0) {
    GtkRequisition req;
    gtk_widget_size_request(w, &req);
    v = width ? req.width : req.height;
  }
  return v;
}
}  // namespace

std::string TControl::Name() const {
  if (!w_) return "";
  // Widgets of a form resource are named by their id there.
  const char* n = gtk_buildable_get_name(GTK_BUILDABLE(w_));
  if (!n) n = gtk_widget_get_name(w_);
  return n ? n : "";
}

int TControl::Left() const { return ChildProp(w_, "x"); }
int TControl::Top() const { return ChildProp(w_, "y"); }
int TControl::Width() const { return RequestedSize(w_, true); }
int TControl::Height() const { return RequestedSize(w_, false); }

void TControl::SetLeft(int x) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (parent && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), w_, x, Top());
}

void TControl::SetTop(int y) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (parent && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), w_, Left(), y);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (parent && GTK_IS_FIXED(parent)) gtk_fixed_move(GTK_FIXED(parent), w_, left, top);
  gtk_widget_set_size_request(w_, width, height);
}

void TControl::SetSize(int width, int height) { gtk_widget_set_size_request(w_, width, height); }

bool TControl::Visible() const { return w_ && gtk_widget_get_visible(w_); }
void TControl::SetVisible(bool v) {
  if (v) gtk_widget_show(w_);
  else gtk_widget_hide(w_);
}
bool TControl::Enabled() const { return w_ && gtk_widget_get_sensitive(w_); }
void TControl::SetEnabled(bool e) { gtk_widget_set_sensitive(w_, e); }

std::string TLabel::Caption() const {
  const char* t = gtk_label_get_text(GTK_LABEL(w_));
  return t ? t : "";
}
void TLabel::SetCaption(const std::string& text) { gtk_label_set_text(GTK_LABEL(w_), text.c_str()); }

std::string TMenuItem::Caption() const {
  const char* t = gtk_menu_item_get_label(GTK_MENU_ITEM(w_));
  return t ? t : "";
}
void TMenuItem::SetCaption(const std::string& text) {
  gtk_menu_item_set_use_underline(GTK_MENU_ITEM(w_), FALSE);
  gtk_menu_item_set_label(GTK_MENU_ITEM(w_), text.c_str());
}
void TMenuItem::Click() { gtk_menu_item_activate(GTK_MENU_ITEM(w_)); }

void TPanel::SetColor(TColor c) {
  GdkColor col;
  col.pixel = 0;
  col.red = guint16((c & 0xFF) * 257);
  col.green = guint16(((c >> 8) & 0xFF) * 257);
  col.blue = guint16(((c >> 16) & 0xFF) * 257);
  gtk_widget_modify_bg(w_, GTK_STATE_NORMAL, &col);
  gtk_widget_modify_bg(Fixed(), GTK_STATE_NORMAL, &col);
}

GtkWidget* TPanel::Fixed() const {
  if (GTK_IS_FIXED(w_)) return w_;
  return gtk_bin_get_child(GTK_BIN(w_));
}

namespace {
gboolean ImageExpose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* pic = static_cast<TPicture*>(data);
  cairo_t* cr = gdk_cairo_create(gtk_widget_get_window(widget));
  gdk_cairo_region(cr, event->region);
  cairo_clip(cr);
  cairo_set_source_surface(cr, pic->Surface(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return TRUE;
}

gboolean ImagePress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  auto* img = static_cast<TImage*>(data);
  TMouseButton b = event->button == 3 ? mbRight : event->button == 2 ? mbMiddle : mbLeft;
  TShiftState s = 0;
  if (event->state & GDK_SHIFT_MASK) s |= ssShift;
  if (event->state & GDK_CONTROL_MASK) s |= ssCtrl;
  if (event->state & GDK_MOD1_MASK) s |= ssAlt;
  s |= b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
  img->MouseDown(b, s, int(event->x), int(event->y));
  return TRUE;
}
}  // namespace

TImage::TImage(TPanel& parent, const std::string& name, int left, int top, int width, int height) {
  w_ = gtk_drawing_area_new();
  g_object_ref_sink(w_);
  gtk_widget_set_name(w_, name.c_str());
  gtk_widget_add_events(w_, GDK_BUTTON_PRESS_MASK);
  picture_.SetSize(width, height);
  picture_.BrushColor = clWhite;
  picture_.FillRect(0, 0, width, height);
  picture_.SetOnChange(&TImage::Changed, this);
  g_signal_connect(w_, "expose-event", G_CALLBACK(ImageExpose), &picture_);
  g_signal_connect(w_, "button-press-event", G_CALLBACK(ImagePress), this);
  gtk_widget_set_size_request(w_, width, height);
  gtk_fixed_put(GTK_FIXED(parent.Fixed()), w_, left, top);
}

TImage::~TImage() {
  if (w_) {
    g_signal_handlers_disconnect_matched(w_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this);
    g_signal_handlers_disconnect_matched(w_, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &picture_);
    gtk_widget_destroy(w_);
    g_object_unref(w_);
  }
}

void TImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (onMouseDown_) Dispatch([&] { onMouseDown_(*this, button, shift, x, y); });
}

void TImage::Changed(void* self, int x, int y, int w, int h) {
  auto* img = static_cast<TImage*>(self);
  if (img->w_ && gtk_widget_is_drawable(img->w_)) gtk_widget_queue_draw_area(img->w_, x, y, w, h);
}

cairo_t* TWindowCanvas::Begin() {
  GdkWindow* win = widget_ ? gtk_widget_get_window(widget_) : nullptr;
  if (!win) return nullptr;
  return gdk_cairo_create(win);
}

void TWindowCanvas::End(cairo_t* cr, int, int, int, int) { cairo_destroy(cr); }

}  // namespace platform
