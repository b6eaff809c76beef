#include "platform/dialogs.h"

#include <gtk/gtk.h>

namespace platform {

namespace {

TDialogResponder* g_responder = nullptr;

const char* ApplicationTitle() { return "carrelune"; }

// Runs a modal GTK message dialog with our own French buttons.
int RunBox(const std::string& title, const std::string& text, GtkMessageType type,
           const std::vector<std::pair<std::string, int>>& buttons, int closeResult) {
  GtkWidget* dlg = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE,
                                          "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dlg), title.c_str());
  for (const auto& b : buttons) gtk_dialog_add_button(GTK_DIALOG(dlg), b.first.c_str(), b.second);
  if (!buttons.empty()) gtk_dialog_set_default_response(GTK_DIALOG(dlg), buttons.front().second);
  const int r = gtk_dialog_run(GTK_DIALOG(dlg));
  gtk_widget_destroy(dlg);
  if (r == GTK_RESPONSE_DELETE_EVENT || r == GTK_RESPONSE_NONE) return closeResult;
  return r;
}

}  // namespace

void SetDialogResponder(TDialogResponder* responder) { g_responder = responder; }
TDialogResponder* GetDialogResponder() { return g_responder; }

void ShowMessage(const std::string& text) {
  if (g_responder) {
    ShownDialog shown;
    shown.kind = ShownDialog::Message;
    shown.title = ApplicationTitle();
    shown.text = text;
    shown.buttons = {"OK"};
    std::string unused;
    g_responder->Answer(shown, unused);
    return;
  }
  RunBox(ApplicationTitle(), text, GTK_MESSAGE_INFO, {{"OK", mrOk}}, mrOk);
}

void ShowException(const std::string& text) {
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

int MessageDlg(const std::string& title, const std::string& text, TMsgDlgType type,
               TMsgDlgButtons buttons) {
  std::vector<std::pair<std::string, int>> list;
  if (buttons & mbYes) list.emplace_back("Oui", mrYes);
  if (buttons & mbNo) list.emplace_back("Non", mrNo);
  if (buttons & mbOK) list.emplace_back("OK", mrOk);
  if (buttons & mbCancel) list.emplace_back("Annuler", mrCancel);
  // Closing the box must never be read as "Oui".
  const int closeResult = (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrOk;
  if (g_responder) {
    ShownDialog shown;
    shown.kind = ShownDialog::Confirmation;
    shown.title = title;
    shown.text = text;
    for (const auto& b : list) shown.buttons.push_back(b.first);
    std::string unused;
    const int r = g_responder->Answer(shown, unused);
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

}  // namespace platform
