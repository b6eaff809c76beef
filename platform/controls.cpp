#include "platform/controls.h"

#include <gtk/gtk.h>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/forms.h"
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

// A move or size that changes nothing sets off no new layout and no repaint.
void TControl::SetLeft(int x) {
  GtkWidget* parent = gtk_widget_get_parent(w_);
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
  SetSize(width, height);
}

void TControl::SetSize(int width, int height) {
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
  gtk_menu_item_set_use_underline(GTK_MENU_ITEM(w_), FALSE);
  gtk_menu_item_set_label(GTK_MENU_ITEM(w_), NomAffiche(text).c_str());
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

void TPanel::SetTabOrder(const std::vector<TControl>& order) {
  GList* chaine = nullptr;
  for (const TControl& c : order) chaine = g_list_append(chaine, c.Handle());
  gtk_container_set_focus_chain(GTK_CONTAINER(Fixed()), chaine);
  g_list_free(chaine);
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
  // An image sent to the back paints on its parent's surface, at its place
  // there and within its own bounds.
  int x = 0, y = 0;
  if (!gtk_widget_get_has_window(widget)) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    x = a.x;
    y = a.y;
    cairo_rectangle(cr, a.x, a.y, a.width, a.height);
    cairo_clip(cr);
  }
  cairo_set_source_surface(cr, pic->Surface(), x, y);
  cairo_paint(cr);
  cairo_destroy(cr);
  return TRUE;
}

// A press at (x, y) of the image: a double click of the left button, or a
// mouse-down of any button.
gboolean Presser(TImage& img, GdkEventButton* event, int x, int y) {
  if (event->type == GDK_2BUTTON_PRESS && event->button == 1) {
    img.DblClick();
    return TRUE;
  }
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  TMouseButton b = event->button == 3 ? mbRight : event->button == 2 ? mbMiddle : mbLeft;
  TShiftState s = 0;
  if (event->state & GDK_SHIFT_MASK) s |= ssShift;
  if (event->state & GDK_CONTROL_MASK) s |= ssCtrl;
  if (event->state & GDK_MOD1_MASK) s |= ssAlt;
  s |= b == mbLeft ? ssLeft : b == mbRight ? ssRight : ssMiddle;
  img.MouseDown(b, s, x, y);
  return TRUE;
}

gboolean ImagePress(GtkWidget*, GdkEventButton* event, gpointer data) {
  return Presser(*static_cast<TImage*>(data), event, int(event->x), int(event->y));
}
}  // namespace

// The graphic images of one panel: painted by the panel's expose, in the
// order they were made, and found under the mouse by position.
struct GraphicHost {
  GtkWidget* widget = nullptr;  // the panel's widget that has the window
  GtkWidget* fixed = nullptr;   // the images' positions are inside it
  std::vector<TImage*> images;

  static constexpr const char* kKey = "platform-graphic-host";

  static GraphicHost* Find(GtkWidget* panel) {
    return panel ? static_cast<GraphicHost*>(g_object_get_data(G_OBJECT(panel), kKey)) : nullptr;
  }

  static GraphicHost* Of(TPanel& panel) {
    if (GraphicHost* h = Find(panel.Handle())) return h;
    auto* h = new GraphicHost;
    h->fixed = panel.Fixed();
    h->widget = gtk_widget_get_has_window(h->fixed) ? h->fixed : panel.Handle();
    gtk_widget_add_events(h->widget, GDK_BUTTON_PRESS_MASK);
    // After the panel has painted its own ground and its widgets.
    g_signal_connect_after(h->widget, "expose-event", G_CALLBACK(&GraphicHost::Expose), h);
    g_signal_connect(h->widget, "button-press-event", G_CALLBACK(&GraphicHost::Press), h);
    g_object_set_data_full(G_OBJECT(panel.Handle()), kKey, h, &GraphicHost::Gone);
    return h;
  }

  // The panel is destroyed: its images stay as objects, shown nowhere.
  static void Gone(gpointer data) {
    auto* h = static_cast<GraphicHost*>(data);
    for (TImage* img : h->images) img->host_ = nullptr;
    delete h;
  }

  // Where the fixed area's origin stands in the window painted.
  void Origin(int& dx, int& dy) const {
    dx = dy = 0;
    if (widget == fixed) return;
    GtkAllocation a;
    gtk_widget_get_allocation(fixed, &a);
    dx = a.x;
    dy = a.y;
  }

  void Invalidate(const TImage& img, int x, int y, int w, int h) {
    if (!gtk_widget_is_drawable(widget) || !img.visible_) return;
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    if (x + w > img.width_) w = img.width_ - x;
    if (y + h > img.height_) h = img.height_ - y;
    if (w <= 0 || h <= 0) return;
    int dx, dy;
    Origin(dx, dy);
    GdkRectangle r = {dx + img.left_ + x, dy + img.top_ + y, w, h};
    gdk_window_invalidate_rect(gtk_widget_get_window(widget), &r, FALSE);
  }

  void Remove(TImage* img) {
    for (auto it = images.begin(); it != images.end(); ++it)
      if (*it == img) {
        images.erase(it);
        return;
      }
  }

  static gboolean Expose(GtkWidget* w, GdkEventExpose* event, gpointer data) {
    auto* h = static_cast<GraphicHost*>(data);
    if (event->window != gtk_widget_get_window(w) || h->images.empty()) return FALSE;
    int dx, dy;
    h->Origin(dx, dy);
    // One context for the whole grid: every picture is copied on the server.
    cairo_t* cr = gdk_cairo_create(event->window);
    gdk_cairo_region(cr, event->region);
    cairo_clip(cr);
    for (TImage* img : h->images) {
      if (!img->visible_) continue;
      GdkRectangle r = {dx + img->left_, dy + img->top_, img->width_, img->height_};
      if (gdk_region_rect_in(event->region, &r) == GDK_OVERLAP_RECTANGLE_OUT) continue;
      TColor blank;
      if (img->picture_.Blank(blank)) {
        SetSource(cr, blank);
      } else if (img->picture_.Surface()) {
        cairo_set_source_surface(cr, img->picture_.Surface(), r.x, r.y);
      } else {
        continue;
      }
      cairo_rectangle(cr, r.x, r.y, r.width, r.height);
      cairo_fill(cr);
    }
    cairo_destroy(cr);
    return FALSE;
  }

  static gboolean Press(GtkWidget* w, GdkEventButton* event, gpointer data) {
    auto* h = static_cast<GraphicHost*>(data);
    if (event->window != gtk_widget_get_window(w)) return FALSE;
    int dx, dy;
    h->Origin(dx, dy);
    const int x = int(event->x) - dx, y = int(event->y) - dy;
    // The image made last lies on top.
    for (auto it = h->images.rbegin(); it != h->images.rend(); ++it) {
      TImage* img = *it;
      if (!img->visible_ || x < img->left_ || y < img->top_ || x >= img->left_ + img->width_ ||
          y >= img->top_ + img->height_)
        continue;
      return Presser(*img, event, x - img->left_, y - img->top_);
    }
    return FALSE;
  }
};

int TPanel::ControlCount() const {
  GList* children = gtk_container_get_children(GTK_CONTAINER(Fixed()));
  int n = int(g_list_length(children));
  g_list_free(children);
  if (GraphicHost* h = GraphicHost::Find(w_)) n += int(h->images.size());
  return n;
}

TImage::TImage(TPanel& parent, const std::string& name, int left, int top, int width, int height,
               TImageKind kind) {
  if (kind == ikGraphic) {
    name_ = name;
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    picture_.KeepOnServer();
    picture_.SetSize(width, height);
    picture_.BrushColor = clWhite;
    picture_.FillRect(0, 0, width, height);
    picture_.SetOnChange(&TImage::Changed, this);
    host_ = GraphicHost::Of(parent);
    host_->images.push_back(this);
    return;
  }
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
  if (host_) {
    host_->Invalidate(*this, 0, 0, width_, height_);
    host_->Remove(this);
  }
}

std::string TImage::Name() const { return w_ ? TControl::Name() : name_; }
int TImage::Left() const { return w_ ? TControl::Left() : left_; }
int TImage::Top() const { return w_ ? TControl::Top() : top_; }
int TImage::Width() const { return w_ ? TControl::Width() : width_; }
int TImage::Height() const { return w_ ? TControl::Height() : height_; }
bool TImage::Visible() const { return w_ ? TControl::Visible() : visible_; }

void TImage::SetVisible(bool v) {
  if (w_) {
    TControl::SetVisible(v);
    return;
  }
  if (v == visible_) return;
  if (host_ && !v) host_->Invalidate(*this, 0, 0, width_, height_);
  visible_ = v;
  if (host_ && v) host_->Invalidate(*this, 0, 0, width_, height_);
}

void TImage::SendToBack() {
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (!parent || !GTK_IS_FIXED(parent) || gtk_widget_get_realized(w_)) return;
  // A window of its own would cover every control drawn on the parent's
  // surface (labels, buttons, check boxes) and take their clicks, whatever
  // the order: the image is painted on that surface instead, first.
  gtk_widget_set_has_window(w_, FALSE);
  GtkFixed* fixed = GTK_FIXED(parent);
  for (GList* l = fixed->children; l; l = l->next)
    if (static_cast<GtkFixedChild*>(l->data)->widget == w_) {
      fixed->children = g_list_remove_link(fixed->children, l);
      fixed->children = g_list_concat(l, fixed->children);
      break;
    }
  gtk_widget_queue_draw(parent);
}

void TImage::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (onMouseDown_) Dispatch([&] { onMouseDown_(*this, button, shift, x, y); });
}

void TImage::DblClick() {
  if (onDblClick_) Dispatch(onDblClick_);
}

void TImage::Changed(void* self, int x, int y, int w, int h) {
  auto* img = static_cast<TImage*>(self);
  if (img->host_) {
    img->host_->Invalidate(*img, x, y, w, h);
    return;
  }
  if (!img->w_ || !gtk_widget_is_drawable(img->w_)) return;
  // GTK takes the area in the coordinates of the window drawn on, which for
  // an image sent to the back is its parent's.
  if (!gtk_widget_get_has_window(img->w_)) {
    GtkAllocation a;
    gtk_widget_get_allocation(img->w_, &a);
    x += a.x;
    y += a.y;
  }
  gtk_widget_queue_draw_area(img->w_, x, y, w, h);
}

TWindowCanvas::~TWindowCanvas() {
  if (held_) cairo_destroy(held_);
}

void TWindowCanvas::Lock() { ++locks_; }

void TWindowCanvas::Unlock() {
  if (locks_ > 0 && --locks_ == 0 && held_) {
    cairo_destroy(held_);
    held_ = nullptr;
  }
}

cairo_t* TWindowCanvas::Begin() {
  if (held_) {
    cairo_save(held_);
    return held_;
  }
  GdkWindow* win = widget_ ? gtk_widget_get_window(widget_) : nullptr;
  if (!win) return nullptr;
  cairo_t* cr = gdk_cairo_create(win);
  if (locks_ > 0) {
    held_ = cr;
    cairo_save(held_);
  }
  return cr;
}

void TWindowCanvas::End(cairo_t* cr, int, int, int, int) {
  if (cr == held_) cairo_restore(cr);
  else cairo_destroy(cr);
}

// --- Controls of dialogs -------------------------------------------------

namespace {
GtkWidget* Place(TPanel& parent, GtkWidget* w, const std::string& name, int left, int top) {
  gtk_widget_set_name(w, name.c_str());
  gtk_fixed_put(GTK_FIXED(parent.Fixed()), w, left, top);
  gtk_widget_show_all(w);
  return w;
}

// A handler kept on its widget, freed with it.
template <class Fn>
void KeepHandler(GtkWidget* w, const char* key, Fn h) {
  g_object_set_data_full(G_OBJECT(w), key, new Fn(std::move(h)),
                         +[](gpointer p) { delete static_cast<Fn*>(p); });
}

template <class Fn>
Fn HandlerOf(GtkWidget* w, const char* key) {
  auto* h = static_cast<Fn*>(g_object_get_data(G_OBJECT(w), key));
  return h ? *h : Fn();  // a copy: the handler may release its own control
}

const char kModalResult[] = "platform-modal-result";
const char kOnChange[] = "platform-on-change";
const char kOnClick[] = "platform-on-click";
const char kRadioGroup[] = "platform-radio-group";

void ButtonModalResult(GtkButton* button, gpointer) {
  const int r = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), kModalResult));
  if (r == mrNone) return;
  if (TForm* f = TForm::FormOf(GTK_WIDGET(button))) f->SetModalResult(r);
}

void CheckToggled(GtkToggleButton* b, gpointer) {
  auto h = HandlerOf<TCheckBox::ChangeHandler>(GTK_WIDGET(b), kOnChange);
  if (h) Dispatch([&] { h(TCheckBox(GTK_WIDGET(b))); });
}

void RadioClicked(GtkButton* b, gpointer) {
  // The button a choice moves away from is "clicked" too: only the chosen one counts.
  if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b))) return;
  auto h = HandlerOf<TRadioButton::ClickHandler>(GTK_WIDGET(b), kOnClick);
  if (h) Dispatch([&] { h(TRadioButton(GTK_WIDGET(b))); });
}

// The group's hidden first member holds the choice while none is made.
GtkWidget* RadioGroupOf(GtkWidget* fixed) {
  auto* leader = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(fixed), kRadioGroup));
  if (leader) return leader;
  leader = gtk_radio_button_new(nullptr);
  g_object_ref_sink(leader);
  g_object_set_data_full(G_OBJECT(fixed), kRadioGroup, leader, +[](gpointer p) {
    gtk_widget_destroy(GTK_WIDGET(p));
    g_object_unref(p);
  });
  return leader;
}

std::string ButtonLabel(GtkWidget* w) {
  const char* t = w ? gtk_button_get_label(GTK_BUTTON(w)) : nullptr;
  return t ? t : "";
}

GtkTextBuffer* BufferOf(const TMemo& m) {
  return gtk_text_view_get_buffer(GTK_TEXT_VIEW(m.TextView()));
}
}  // namespace

void DestroyControl(GtkWidget* widget) {
  if (widget) gtk_widget_destroy(widget);
}

TLabel CreateLabel(TPanel& parent, const std::string& name, int left, int top,
                   const std::string& caption) {
  return TLabel(Place(parent, gtk_label_new(caption.c_str()), name, left, top));
}

std::string TButton::Caption() const { return ButtonLabel(w_); }
void TButton::SetCaption(const std::string& text) { gtk_button_set_label(GTK_BUTTON(w_), text.c_str()); }

int TButton::ModalResult() const { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w_), kModalResult)); }

void TButton::SetModalResult(int result) {
  static const char kConnected[] = "platform-modal-connected";
  g_object_set_data(G_OBJECT(w_), kModalResult, GINT_TO_POINTER(result));
  if (!g_object_get_data(G_OBJECT(w_), kConnected)) {
    // After the click handlers: they make the results the form returns.
    g_signal_connect_after(w_, "clicked", G_CALLBACK(ButtonModalResult), nullptr);
    g_object_set_data(G_OBJECT(w_), kConnected, GINT_TO_POINTER(1));
  }
}

bool TButton::Default() const { return gtk_widget_has_default(w_); }

void TButton::SetDefault(bool d) {
  if (d) {
    gtk_widget_set_can_default(w_, TRUE);
    gtk_widget_grab_default(w_);
  } else if (Default()) {
    GtkWidget* top = gtk_widget_get_toplevel(w_);
    if (GTK_IS_WINDOW(top)) gtk_window_set_default(GTK_WINDOW(top), nullptr);
  }
}

void TButton::Click() { gtk_button_clicked(GTK_BUTTON(w_)); }

TCheckBox TCheckBox::Create(TPanel& parent, const std::string& name, int left, int top,
                            const std::string& caption) {
  return TCheckBox(Place(parent, gtk_check_button_new_with_label(caption.c_str()), name, left, top));
}

std::string TCheckBox::Caption() const { return ButtonLabel(w_); }
bool TCheckBox::Checked() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w_)); }
void TCheckBox::SetChecked(bool c) { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w_), c); }

void TCheckBox::SetOnChange(ChangeHandler h) {
  const bool connected = g_object_get_data(G_OBJECT(w_), kOnChange) != nullptr;
  KeepHandler(w_, kOnChange, std::move(h));
  if (!connected) g_signal_connect(w_, "toggled", G_CALLBACK(CheckToggled), nullptr);
}

TRadioButton TRadioButton::Create(TPanel& parent, const std::string& name, int left, int top,
                                  const std::string& caption) {
  GtkWidget* leader = RadioGroupOf(parent.Fixed());
  GtkWidget* w = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(leader), caption.c_str());
  return TRadioButton(Place(parent, w, name, left, top));
}

std::string TRadioButton::Caption() const { return ButtonLabel(w_); }
bool TRadioButton::Checked() const { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w_)); }

void TRadioButton::SetChecked(bool c) {
  if (c) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w_), TRUE);
    return;
  }
  if (!Checked()) return;
  GtkWidget* parent = gtk_widget_get_parent(w_);
  if (parent) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(RadioGroupOf(parent)), TRUE);
}

void TRadioButton::SetOnClick(ClickHandler h) {
  const bool connected = g_object_get_data(G_OBJECT(w_), kOnClick) != nullptr;
  KeepHandler(w_, kOnClick, std::move(h));
  if (!connected) g_signal_connect(w_, "clicked", G_CALLBACK(RadioClicked), nullptr);
}

std::string TEdit::Text() const {
  const char* t = gtk_entry_get_text(GTK_ENTRY(w_));
  return t ? t : "";
}

void TEdit::SetText(const std::string& text) { gtk_entry_set_text(GTK_ENTRY(w_), text.c_str()); }

namespace {
const char kOnExit[] = "platform-on-exit";

gboolean EditFocusOut(GtkWidget* w, GdkEventFocus*, gpointer) {
  // A window taken off the screen loses its focus too; that is no exit from
  // the field into the rest of the window.
  GtkWidget* fenetre = gtk_widget_get_toplevel(w);
  if (!gtk_widget_get_mapped(fenetre)) return FALSE;
  // Nor is another window taking the focus: the field stays the window's
  // focus then, whereas a move inside the window takes it from the field.
  if (GTK_IS_WINDOW(fenetre) && gtk_window_get_focus(GTK_WINDOW(fenetre)) == w) return FALSE;
  auto h = HandlerOf<std::function<void()>>(w, kOnExit);
  if (h) Dispatch(h);
  return FALSE;  // the entry must see its focus leave too
}
}  // namespace

void TEdit::SetOnExit(std::function<void()> h) {
  const bool connected = g_object_get_data(G_OBJECT(w_), kOnExit) != nullptr;
  KeepHandler(w_, kOnExit, std::move(h));
  if (!connected) g_signal_connect(w_, "focus-out-event", G_CALLBACK(EditFocusOut), nullptr);
}

TMemo TMemo::Create(TPanel& parent, const std::string& name, int left, int top, int width,
                    int height) {
  GtkWidget* frame = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(frame), GTK_SHADOW_IN);
  GtkWidget* view = gtk_text_view_new();
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(view), GTK_WRAP_WORD_CHAR);
  gtk_container_add(GTK_CONTAINER(frame), view);
  gtk_widget_set_size_request(frame, width, height);
  TMemo m(Place(parent, frame, name, left, top));
  m.SetScrollBars(ssNone);
  return m;
}

GtkWidget* TMemo::TextView() const { return gtk_bin_get_child(GTK_BIN(w_)); }

std::vector<std::string> TMemo::Lines() const {
  GtkTextBuffer* buf = BufferOf(*this);
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buf, &start, &end);
  gchar* raw = gtk_text_buffer_get_text(buf, &start, &end, TRUE);
  const std::string text = raw ? raw : "";
  g_free(raw);
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    const size_t lf = text.find('\n', from);
    if (lf == std::string::npos) {
      lines.push_back(text.substr(from));
      break;
    }
    lines.push_back(text.substr(from, lf - from));
    from = lf + 1;
  }
  return lines;
}

void TMemo::Append(const std::string& line) {
  std::string text;
  for (char c : line)
    if (c != '\0') text += c;  // the text widget takes no NUL
  if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) {
    gchar* u = g_convert(text.data(), gssize(text.size()), "UTF-8", "ISO-8859-1", nullptr, nullptr, nullptr);
    text = u ? u : "";
    g_free(u);
  }
  GtkTextBuffer* buf = BufferOf(*this);
  GtkTextIter end;
  gtk_text_buffer_get_end_iter(buf, &end);
  if (gtk_text_buffer_get_char_count(buf) > 0) {
    GtkTextIter last = end;
    gtk_text_iter_backward_char(&last);
    if (gtk_text_iter_get_char(&last) != '\n') text.insert(0, "\n");
  }
  text += '\n';
  gtk_text_buffer_insert(buf, &end, text.data(), gint(text.size()));
}

void TMemo::Clear() { gtk_text_buffer_set_text(BufferOf(*this), "", 0); }

void TMemo::SetScrollBars(TScrollStyle s) {
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w_), GTK_POLICY_NEVER,
                                 s == ssAutoVertical ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER);
}

TTimer::~TTimer() {
  if (source_) g_source_remove(source_);
}

void TTimer::SetInterval(int ms) {
  interval_ = ms;
  Restart();
}

void TTimer::SetEnabled(bool e) {
  enabled_ = e;
  Restart();
}

void TTimer::SetOnTimer(std::function<void()> h) {
  onTimer_ = std::move(h);
  Restart();
}

int TTimer::Elapsed(void* self) {
  // The handler may switch this timer off, or on again, or destroy it: once
  // it has run, `self` is not touched, and a source already removed is not
  // kept alive by the result.
  const std::function<void()> fn = static_cast<TTimer*>(self)->onTimer_;
  if (fn) Dispatch(fn);
  return TRUE;
}

void TTimer::Restart() {
  if (source_) g_source_remove(source_);
  source_ = 0;
  if (enabled_ && interval_ > 0 && onTimer_) source_ = g_timeout_add(guint(interval_), &TTimer::Elapsed, this);
}

}  // namespace platform
