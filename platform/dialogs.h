// Message and confirmation boxes with French buttons, and the responder
// through which tests answer them in-process and read what was shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Results of a modal box or form.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrYes = 6,
  mrNo = 7,
};

enum class TMsgDlgType { Warning, Error, Information, Confirmation };

// The buttons of a confirmation box, shown in this order.
enum TMsgDlgBtn : unsigned { mbYes = 1u, mbNo = 2u, mbOK = 4u, mbCancel = 8u };
using TMsgDlgButtons = unsigned;

struct ShownDialog {
  enum Kind { Message, Confirmation, Error, OpenFile, SaveFile, Colour, Print };
  Kind kind = Message;
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // captions, in order ("Oui", "Non", "Annuler")
  std::string initialDir;            // file dialogs: the folder it starts in
  std::string fileName;              // file dialogs: the name proposed
  std::string filter;                // file dialogs: "name|pattern;pattern|..."
  uint32_t colour = 0;               // colour dialog: the colour it opens at (red in the low byte)
  std::vector<std::string> choices;  // print dialog: the print queues offered
};

// Answers every box instead of a person. Answer returns the modal result of
// the button "pressed"; for file dialogs it may fill `chosen` and return mrOk;
// for the colour dialog, `chosen` left empty keeps the colour it opened at,
// else it holds the colour chosen as an integer text (red in the low byte).
class TDialogResponder {
public:
  virtual ~TDialogResponder() = default;
  virtual int Answer(const ShownDialog& shown, std::string& chosen) = 0;
};

// Installs (or, with nullptr, removes) the responder. While one is installed
// no box reaches the screen.
void SetDialogResponder(TDialogResponder* responder);
TDialogResponder* GetDialogResponder();

// A box with the text and one button "OK".
void ShowMessage(const std::string& text);

// A box with a title, a text and the given buttons; returns the modal result
// of the button chosen (closing the box counts as mrCancel when it offers
// "Annuler", else as mrNo or mrOk).
int MessageDlg(const std::string& title, const std::string& text, TMsgDlgType type,
               TMsgDlgButtons buttons);

// One button of a box whose captions the caller chooses.
struct TDlgButton {
  std::string Caption;
  int Result;
};

// A box like MessageDlg whose buttons carry the captions given, in order;
// closing it counts as the button whose result is mrCancel, else mrNo, else
// the first one.
int QuestionDlg(const std::string& title, const std::string& text, TMsgDlgType type,
                const std::vector<TDlgButton>& buttons);

// The generic error box of a command that failed (conversion or file error).
void ShowException(const std::string& text);


// The open and save dialogs of a form, kept from one use to the next as
// components are: set the properties, Execute, read FileName.
class TFileDialog {
public:
  virtual ~TFileDialog() = default;
  std::string Title;
  // Pairs of a name shown and its patterns: "Fichiers sudoku|*.sdq|Tous|*".
  std::string Filter;
  // Added to a chosen name that has no extension ("*.sdq" and ".sdq" alike).
  std::string DefaultExt;
  std::string InitialDir;
  // The name proposed before Execute, the path chosen after it.
  std::string FileName;
  // Shows the dialog modally; true when a file was chosen.
  virtual bool Execute() = 0;

protected:
  bool Run(bool save);
};

// Chooses an existing file; buttons "Annuler" and "Ouvrir".
class TOpenDialog : public TFileDialog {
public:
  bool Execute() override { return Run(false); }
};

// Chooses the name of a file to write; buttons "Annuler" and "Enregistrer".
// It does not ask before an existing file is chosen: the caller does.
class TSaveDialog : public TFileDialog {
public:
  bool Execute() override { return Run(true); }
};

// The colour dialog of a form, kept from one use to the next as a component
// is: it opens at Color and, when the user confirms, holds the colour chosen.
class TColorDialog {
public:
  uint32_t Color = 0;  // red in the low byte, then green, then blue
  // Shows the dialog modally; true when a colour was confirmed.
  bool Execute();
};

}  // namespace platform
