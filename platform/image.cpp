// The image control: a picture of its own, painted by its widget, by its
// panel (a graphic image, which has no widget) or, sent to the back, by its
// parent beneath the other controls.
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/controls.h"

namespace platform {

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

// The images sent to the back of one container, painted on the window
// their widgets share with it before the container paints its children
// (its class handler, which runs after this one): every control then
// stands above them. The one sent back last lies lowest.
//
// GtkFixed paints its children in the order they were put, and its API has
// no way to change that order; the images' own widgets, having no window,
// stay in the container for their place and size, and paint nothing.
struct BackLayer {
  std::vector<TImage*> images;  // lowest first

  static constexpr const char* kKey = "platform-back-layer";

  static BackLayer* Find(GtkWidget* container) {
    return container ? static_cast<BackLayer*>(g_object_get_data(G_OBJECT(container), kKey)) : nullptr;
  }

  static BackLayer* Of(GtkWidget* container) {
    if (BackLayer* l = Find(container)) return l;
    auto* l = new BackLayer;
    g_signal_connect(container, "expose-event", G_CALLBACK(&BackLayer::Expose), l);
    g_object_set_data_full(G_OBJECT(container), kKey, l, +[](gpointer p) { delete static_cast<BackLayer*>(p); });
    return l;
  }

  static gboolean Expose(GtkWidget*, GdkEventExpose* event, gpointer data) {
    for (TImage* img : static_cast<BackLayer*>(data)->images) {
      GtkWidget* w = img->Handle();
      if (!gtk_widget_is_drawable(w) || gtk_widget_get_window(w) != event->window) continue;
      GtkAllocation a;
      gtk_widget_get_allocation(w, &a);
      cairo_t* cr = gdk_cairo_create(event->window);
      gdk_cairo_region(cr, event->region);
      cairo_clip(cr);
      cairo_rectangle(cr, a.x, a.y, a.width, a.height);
      cairo_clip(cr);
      cairo_set_source_surface(cr, img->Picture().Surface(), a.x, a.y);
      cairo_paint(cr);
      cairo_destroy(cr);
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
    if (BackLayer* l = BackLayer::Find(gtk_widget_get_parent(w_)))
      l->images.erase(std::remove(l->images.begin(), l->images.end(), this), l->images.end());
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
  if (!parent || gtk_widget_get_realized(w_)) return;
  // A window of its own would cover every control drawn on the parent's
  // surface (labels, buttons, check boxes) and take their clicks, whatever
  // the order: the image is painted on that surface instead, beneath them.
  gtk_widget_set_has_window(w_, FALSE);
  g_signal_handlers_disconnect_by_func(w_, reinterpret_cast<gpointer>(ImageExpose), &picture_);
  auto& images = BackLayer::Of(parent)->images;
  images.erase(std::remove(images.begin(), images.end(), this), images.end());
  images.insert(images.begin(), this);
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

}  // namespace platform
