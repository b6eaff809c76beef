/*
 * Provides the program's modal boxes: messages, errors, questions, file choosers and a colour
 * chooser. Each entry point passes its text through TexteAffiche. When a TDialogResponder has been
 * installed with SetDialogResponder, the box is described as a ShownDialog and the responder's
 * answer is used, with nothing shown on screen. Otherwise a GTK dialog with French captions is
 * built and run. Closing a box without choosing maps to a close result picked per box, never to a
 * positive answer. A chosen file name gets the default extension when it has none.
 */
#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <cstdint>
#include <utility>

#include "platform/files.h"
#include "platform/noms.h"
#include "platform/strtoint.h"

namespace platform {

namespace {

// Shared by every box in this file; while it is null, real GTK dialogs are shown.
TDialogResponder* g_responder = nullptr;

const char* ApplicationTitle() { return "carrelune"; }

// Runs a modal GTK message dialog with our own French buttons.
int RunBox(const std::string& title, const std::string& text, GtkMessageType type,
           const std::vector<std::pair<std::string, int>>& buttons, int closeResult) {
  // There is no parent window, so the box is modal without being attached to a form. The text goes
  // through "%s", so a '%' in it is printed as is and never read as a format.
  GtkWidget* dlg = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE,
                                          "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), title.c_str());
  for (const auto& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dlg), b.first.c_str(), b.second);
  // The first button is the default response, the one Enter presses.
  if (!buttons.empty()) gtk_dialog_set_default_response(GTK_DIALOG(dlg), buttons.front().second);
  const int r = gtk_dialog_run(GTK_DIALOG(dlg));
  gtk_widget_destroy(dlg);
  // Closing the window, or the dialog going away without a response, gives closeResult. Any other
  // response is the result value of the button pressed.
  if (r == GTK_RESPONSE_DELETE_EVENT || r == GTK_RESPONSE_NONE) return closeResult;
  return r;
}

}  // namespace

void SetDialogResponder(TDialogResponder* responder) { g_responder = responder; }
TDialogResponder* GetDialogResponder() { return g_responder; }

void ShowMessage(const std::string& brut) {
  // A box may quote a file name in any encoding, of any length.
  const std::string text = TexteAffiche(brut);
  if (g_responder) {
    ShownDialog shown;
    shown.kind = ShownDialog::Message;
    shown.title = ApplicationTitle();
    shown.text = text;
    shown.buttons = {"OK"};
    // Message and error boxes return nothing, so the responder's result and string are ignored.
    std::string unused;
    g_responder->Answer(shown, unused);
    return;
  }
  RunBox(ApplicationTitle(), text, GTK_MESSAGE_INFO, {{"OK", mrOk}}, mrOk);
}

void ShowException(const std::string& brut) {
  const std::string text = TexteAffiche(brut);
  if (g_responder) {
    ShownDialog shown;
    shown.kind = ShownDialog::Error;
    shown.title = "Erreur";
    shown.text = text;
    shown.buttons = {"OK"};
    std::string unused;
    g_responder->Answer(shown, unused);
    return;
  }
  RunBox("Erreur", text, GTK_MESSAGE_ERROR, {{"OK", mrOk}}, mrOk);
}

namespace {

// A question box with the given buttons, through the responder when one is
// installed; closing it gives closeResult.
int Demander(const std::string& title, const std::string& brut, TMsgDlgType type,
             const std::vector<std::pair<std::string, int>>& list, int closeResult) {
  const std::string text = TexteAffiche(brut);
  if (g_responder) {
    ShownDialog shown;
    shown.kind = ShownDialog::Confirmation;
    shown.title = title;
    shown.text = text;
    for (const auto& b : list) shown.buttons.push_back(b.first);
    std::string unused;
    const int r = g_responder->Answer(shown, unused);
    // A responder answering mrNone stands for closing the box.
    return r == mrNone ? closeResult : r;
  }
  GtkMessageType gt = GTK_MESSAGE_QUESTION;
  switch (type) {
    case TMsgDlgType::Warning: gt = GTK_MESSAGE_WARNING; break;
    case TMsgDlgType::Error: gt = GTK_MESSAGE_ERROR; break;
    case TMsgDlgType::Information: gt = GTK_MESSAGE_INFO; break;
    case TMsgDlgType::Confirmation: gt = GTK_MESSAGE_QUESTION; break;
  }
  return RunBox(title, text, gt, list, closeResult);
}

}  // namespace

int MessageDlg(const std::string& title, const std::string& text, TMsgDlgType type,
               TMsgDlgButtons buttons) {
  std::vector<std::pair<std::string, int>> list;
  if (buttons & mbYes) list.emplace_back("Oui", mrYes);
  if (buttons & mbNo) list.emplace_back("Non", mrNo);
  if (buttons & mbOK) list.emplace_back("OK", mrOk);
  if (buttons & mbCancel) list.emplace_back("Annuler", mrCancel);
  // Closing the box must never be read as "Oui".
  const int closeResult = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk;
  return Demander(title, text, type, list, closeResult);
}

int QuestionDlg(const std::string& title, const std::string& text, TMsgDlgType type,
                const std::vector<TDlgButton>& buttons) {
  std::vector<std::pair<std::string, int>> list;
  for (const TDlgButton& b : buttons) list.emplace_back(b.Caption, b.Result);
  // Starts from the first button's result, or mrCancel when there is none. A button with mrNo then
  // overrides it, and one with mrCancel overrides that, because mrCancel is checked last. Buttons
  // [mrYes, mrNo, mrCancel] give mrCancel, and [mrOk] gives mrOk.
  int closeResult = list.empty() ? mrCancel : list.front().second;
  for (const int wanted : {mrNo, mrCancel})
    for (const auto& b : list)
      if (b.second == wanted) closeResult = wanted;
  return Demander(title, text, type, list, closeResult);
}

namespace {

// "name|patterns|name|patterns": the pairs, patterns split at ";".
std::vector<std::pair<std::string, std::vector<std::string>>> Filtres(const std::string& filter) {
  // Every '|' starts a new part, and empty parts are kept. Parts pair up as a name followed by its
  // patterns, and an odd last part is dropped. "Images|*.png;*.bmp|All|*" gives Images with
  // [*.png, *.bmp] and All with [*]. Empty patterns left by ";;" are skipped.
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::vector<std::string> patterns;
    size_t p = 0;
    for (;;) {
      const size_t semi = parts[i + 1].find(';', p);
      const std::string pat = parts[i + 1].substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      if (!pat.empty()) patterns.push_back(pat);
      if (semi == std::string::npos) break;
      p = semi + 1;
    }
    pairs.emplace_back(parts[i], patterns);
  }
  return pairs;
}

std::string AvecExtension(const std::string& name, const std::string& defaultExt, bool save) {
  std::string ext = defaultExt;
  while (!ext.empty() && ext.front() == '*') ext.erase(0, 1);
  if (!ext.empty() && ext.front() != '.') ext.insert(0, ".");
  // An empty name, or one in which ExtractFileExt finds an extension, is returned unchanged.
  if (ext.size() < 2 || name.empty() || !ExtractFileExt(name).empty()) return name;
  // An existing file without extension is the one the user opens.
  if (!save && FileExists(name)) return name;
  // For example, saving "rapport" with default "txt" gives "rapport.txt".
  return name + ext;
}

std::string ChoisirFichier(const TFileDialog& d, bool save, bool& ok) {
  const char* title = !d.Title.empty() ? d.Title.c_str() : save ? "Enregistrer" : "Ouvrir";
  GtkWidget* dlg = gtk_file_chooser_dialog_new(
      title, nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "Annuler",
      GTK_RESPONSE_CANCEL, save ? "Enregistrer" : "Ouvrir", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dlg), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* fc = GTK_FILE_CHOOSER(dlg);
  // Local only, so gtk_file_chooser_get_filename yields a path on disk.
  gtk_file_chooser_set_local_only(fc, TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(fc, FALSE);
  for (const auto& f : Filtres(d.Filter)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.first.c_str());
    for (const std::string& p : f.second) gtk_file_filter_add_pattern(filter, p.c_str());
    gtk_file_chooser_add_filter(fc, filter);
  }
  if (!d.InitialDir.empty()) gtk_file_chooser_set_current_folder(fc, d.InitialDir.c_str());
  if (!d.FileName.empty()) {
    // A name to edit and save under: converted, never shortened.
    if (d.FileName.find('/') != std::string::npos) gtk_file_chooser_set_filename(fc, d.FileName.c_str());
    else if (save) gtk_file_chooser_set_current_name(fc, NomAffiche(d.FileName, SIZE_MAX).c_str());
  }
  std::string chosen;
  ok = gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT;
  if (ok) {
    gchar* name = gtk_file_chooser_get_filename(fc);
    if (name) chosen = name;
    g_free(name);
    // A null or empty file name counts as a cancel.
    ok = !chosen.empty();
  }
  gtk_widget_destroy(dlg);
  return chosen;
}

}  // namespace

bool TFileDialog::Run(bool save) {
  std::string chosen;
  bool ok = false;
  if (g_responder) {
    ShownDialog shown;
    shown.kind = save ? ShownDialog::SaveFile : ShownDialog::OpenFile;
    shown.title = Title;
    shown.initialDir = InitialDir;
    shown.fileName = FileName;
    shown.filter = Filter;
    // Only mrOk with a non-empty name counts as a choice. The responder's name then gets the same
    // extension handling as a name chosen on screen.
    ok = g_responder->Answer(shown, chosen) == mrOk && !chosen.empty();
  } else {
    chosen = ChoisirFichier(*this, save, ok);
  }
  if (!ok) return false;
  // FileName changes only on success, so a cancelled dialog keeps the previous name.
  FileName = AvecExtension(chosen, DefaultExt, save);
  return true;
}

bool TColorDialog::Execute() {
  if (g_responder) {
    ShownDialog shown;
    shown.kind = ShownDialog::Colour;
    shown.title = "Couleur";
    shown.colour = Color;
    std::string chosen;
    if (g_responder->Answer(shown, chosen) != mrOk) return false;
    int32_t v = 0;
    // The answer is read as a number in the stored colour form, and only its low 24 bits are kept.
    // An empty or unreadable answer leaves Color unchanged but still returns true.
    if (!chosen.empty() && TryStrToInt(chosen, v)) Color = uint32_t(v) & 0xFFFFFFu;
    return true;
  }
  GtkWidget* dlg = gtk_color_selection_dialog_new("Couleur");
  GtkColorSelection* sel =
      GTK_COLOR_SELECTION(gtk_color_selection_dialog_get_color_selection(GTK_COLOR_SELECTION_DIALOG(dlg)));
  GdkColor c;
  c.pixel = 0;
  // Each 8-bit channel times 257 spans GDK's 0..65535 range. The shift by 8 on the way back turns
  // 65535 into 0xFF again.
  c.red = guint16((Color & 0xFF) * 257);
  c.green = guint16(((Color >> 8) & 0xFF) * 257);
  c.blue = guint16(((Color >> 16) & 0xFF) * 257);
  gtk_color_selection_set_current_color(sel, &c);
  GtkWidget* boutonOk = nullptr;
  GtkWidget* boutonAnnuler = nullptr;
  // g_object_get hands back references to both buttons, which are dropped after relabelling. Stock
  // labels are turned off so that the French captions show.
  g_object_get(dlg, "ok-button", &boutonOk, "cancel-button", &boutonAnnuler, nullptr);
  for (const auto& b : {std::make_pair(boutonOk, "OK"), std::make_pair(boutonAnnuler, "Annuler")}) {
    if (!b.first) continue;
    gtk_button_set_use_stock(GTK_BUTTON(b.first), FALSE);
    gtk_button_set_label(GTK_BUTTON(b.first), b.second);
    g_object_unref(b.first);
  }
  const bool ok = gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_OK;
  if (ok) {
    gtk_color_selection_get_current_color(sel, &c);
    // Back to the stored form: the high byte of each 16-bit channel, with red in the lowest byte.
    Color = uint32_t(c.red >> 8) | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8) << 16;
  }
  gtk_widget_destroy(dlg);
  return ok;
}

}  // namespace platform
