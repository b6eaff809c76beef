/*
 * Implements the thin control handles on top of GTK widgets. Position comes from the child
 * properties of the parent GtkFixed, and size from the widget's size request. Captions and colours
 * are set straight on the widget. Dispatch runs a handler and sends any escaping std::exception to
 * the error box. TWindowCanvas gives TCanvas a cairo context on a widget's window. Between Lock
 * and Unlock, the first drawing creates one context that later drawings reuse, each wrapped in
 * save and restore, and the last Unlock destroys it. Outside a lock, each drawing makes and
 * destroys its own context.
 */
#include "platform/controls.h"

#include <gtk/gtk.h>

#include "platform/dialogs.h"
#include "platform/noms.h"

namespace platform {

void Dispatch(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowException(e.what());
  }
}

namespace {
// Reads an integer child property such as "x" or "y". It gives 0 for a null widget, a widget
// without a parent, or a parent that is not a GtkFixed, so Left and Top read 0 there.
int ChildProp(GtkWidget* w, const char* prop) {
  GtkWidget* parent = w ? gtk_widget_get_parent(w) : nullptr;
  if (!parent || !GTK_IS_FIXED(parent)) return 0;
  gint v = 0;
  gtk_container_child_get(GTK_CONTAINER(parent), w, prop, &v, nullptr);
  return v;
}

// Uses the explicit size request when one is set. A dimension left at -1 falls back to the
// widget's natural requisition, so this is the size asked for, not the size allocated.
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
  // Falls back to the name set with gtk_widget_set_name, which is how controls made at run time
  // are named.
  if (!n) n = gtk_widget_get_name(w_);
  return n ? n : "";
}

int TControl::Left() const { return ChildProp(w_, "x"); }
int TControl::Top() const { return ChildProp(w_, "y"); }
int TControl::Width() const { return RequestedSize(w_, true); }
int TControl::Height() const { return RequestedSize(w_, false); }

// A move or size that changes nothing sets off no new layout and no repaint.
void TControl::SetLeft(int x) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  // gtk_fixed_move sets both coordinates, so the current Top is passed to keep it.
  if (parent && GTK_IS_FIXED(parent) && x != Left()) gtk_fixed_move(GTK_FIXED(parent), w_, x, Top());
}

void TControl::SetTop(int y) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (parent && GTK_IS_FIXED(parent) && y != Top()) gtk_fixed_move(GTK_FIXED(parent), w_, Left(), y);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (parent && GTK_IS_FIXED(parent) && (left != Left() || top != Top()))
    gtk_fixed_move(GTK_FIXED(parent), w_, left, top);
  // SetSize makes its own comparison, so an unchanged size requests nothing even after a move.
  SetSize(width, height);
}

void TControl::SetSize(int width, int height) {
  // Compares against the request, not the allocation; -1 in either field means no request has been
  // set yet.
  gint w = -1, h = -1;
  gtk_widget_get_size_request(w_, &w, &h);
  if (w != width || h != height) gtk_widget_set_size_request(w_, width, height);
}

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
  // Turning underline off makes a '_' in the text show as written instead of marking a mnemonic.
  gtk_menu_item_set_use_underline(GTK_MENU_ITEM(w_), FALSE);
  gtk_menu_item_set_label(GTK_MENU_ITEM(w_), NomAffiche(text).c_str());
}
void TMenuItem::Click() { gtk_menu_item_activate(GTK_MENU_ITEM(w_)); }

void TPanel::SetColor(TColor c) {
  GdkColor col;
  col.pixel = 0;
  // The stored form keeps red in the low byte. Multiplying an 8-bit channel by 257 spans GDK's
  // 16-bit range: 0xFF becomes 65535 and 0x80 becomes 32896.
  col.red = guint16((c & 0xFF) * 257);
  col.green = guint16(((c >> 8) & 0xFF) * 257);
  col.blue = guint16(((c >> 16) & 0xFF) * 257);
  gtk_widget_modify_bg(w_, GTK_STATE_NORMAL, &col);
  // The fixed container is coloured too, because Fixed may be a child of w_ rather than w_ itself.
  gtk_widget_modify_bg(Fixed(), GTK_STATE_NORMAL, &col);
}

void TPanel::SetTabOrder(const std::vector<TControl>& order) {
  GList* chaine = nullptr;
  for (const TControl& c : order) chaine = g_list_append(chaine, c.Handle());
  // GTK keeps its own copy of the focus chain, so the list is freed right after.
  gtk_container_set_focus_chain(GTK_CONTAINER(Fixed()), chaine);
  g_list_free(chaine);
}

GtkWidget* TPanel::Fixed() const {
  // A panel is either a GtkFixed itself or a bin holding one.
  if (GTK_IS_FIXED(w_)) return w_;
  return gtk_bin_get_child(GTK_BIN(w_));
}

TWindowCanvas::~TWindowCanvas() {
  if (held_) cairo_destroy(held_);
}

// Locks nest: only the Unlock that brings the count back to zero destroys the held context.
void TWindowCanvas::Lock() { ++locks_; }

void TWindowCanvas::Unlock() {
  if (locks_ > 0 && --locks_ == 0 && held_) {
    cairo_destroy(held_);
    held_ = nullptr;
  }
}

cairo_t* TWindowCanvas::Begin() {
  // Inside a lock, each drawing saves the shared context, so that End's restore returns it to its
  // state before this drawing.
  if (held_) {
    cairo_save(held_);
    return held_;
  }
  GdkWindow* win = widget_ ? gtk_widget_get_window(widget_) : nullptr;
  // With no widget, or a widget whose window does not exist yet, this returns null.
  if (!win) return nullptr;
  cairo_t* cr = gdk_cairo_create(win);
  // The first drawing inside a lock creates the context that the rest of the lock shares.
  if (locks_ > 0) {
    held_ = cr;
    cairo_save(held_);
  }
  return cr;
}

void TWindowCanvas::End(cairo_t* cr, int, int, int, int) {
  // A held context is only restored and kept for the next drawing; one made for this drawing alone
  // is destroyed. The rectangle is ignored because drawings go straight to the window.
  if (cr == held_) cairo_restore(cr);
  else cairo_destroy(cr);
}

}  // namespace platform
