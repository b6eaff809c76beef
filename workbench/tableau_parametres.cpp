// The preferences command: the dialog, then what the main window does with
// the settings it committed.
#include <exception>
#include <memory>

#include "platform/errors.h"
#include "workbench/parametrage.h"
#include "workbench/parametrage_form.h"
#include "workbench/tableau.h"

using namespace parametrage;

void TForm1::MenuParametresClick() {
  const auto dlg = std::make_unique<TForm3>();
  if (dlg->ShowModal() != platform::mrOk) return;
  // The settings in force are those of the dialog: the window follows them
  // even when they could not be saved, and the failure is told afterwards.
  std::exception_ptr echec;
  try {
    MiseAJourRegistre();
  } catch (const platform::Exception&) {
    echec = std::current_exception();
  }
  if (ResizingForm) {
    SetClientSize(TailleHorizontaleForm, TailleVerticaleForm);
    AfficherGrille();
  }
  for (auto& c : tabCase) {
    c->ReglagesAffichageChanges();
    c->fonctionAfficher();
  }
  tabCase[size_t(CaseActive)]->Set_Coordonnees(0, 0);
  tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOn);
  if (AfficherlettresChiffres) procAfficherLettresChiffres();
  else procEffacerLettresChiffres();
  if (echec) std::rethrow_exception(echec);
}
