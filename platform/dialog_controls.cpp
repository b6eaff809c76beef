// The controls of dialogs: buttons, check boxes, radio buttons, text fields
// and memos, made by a form resource or at run time.
#include <gtk/gtk.h>

#include "platform/controls.h"
#include "platform/forms.h"

namespace platform {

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
  return FALSE;
}
}  // namespace

void TEdit::SetOnExit(std::function<void()> h) {
  const bool connected = g_object_get_data(G_OBJECT(w_), kOnExit) != nullptr;
  KeepHandler(w_, kOnExit, std::move(h));
  // After the entry's own handler: a box the exit handler opens runs the
  // event loop, and by then the entry must have seen its focus leave (its
  // cursor stopped blinking), or GTK warns that it never received it.
  if (!connected) g_signal_connect_after(w_, "focus-out-event", G_CALLBACK(EditFocusOut), nullptr);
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

}  // namespace platform
