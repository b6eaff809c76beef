#include "workbench/confkbd.h"

#include "platform/dialogs.h"
#include "workbench/parametrage.h"
#include "workbench/tableau.h"

namespace confkbd {
bool AppelPave = false;
bool PresencePave = false;
int32_t ToucheActive = 0;
bool DeuxiemeFois = false;
uint16_t ToucheProvisoire = 0;
std::string Affiche;
TTableTouches CCTouches{};
}  // namespace confkbd

using namespace confkbd;

namespace {

// The first " taper" of a prompt, in its exact letter case, becomes `par`.
std::string RemplacerTaper(const std::string& invite, const std::string& mot, const std::string& par) {
  const size_t p = invite.find(mot);
  if (p == std::string::npos) return invite;
  return invite.substr(0, p) + par + invite.substr(p + mot.size());
}

}  // namespace

TForm4::TForm4() : platform::TForm("/carrelune/confkbd.ui", "Form4") {
  OnActivate = [this] { FormActivate(); };
  OnKeyDown = [this](uint16_t key, platform::TShiftState shift) { return FormKeyDown(key, shift); };
  BindHandlers();
}

void TForm4::FormActivate() {
  if (!Activation) return;
  Activation = false;
  // Key preview: the form's key handler already sees every key first.
  AppelPave = true;
  Label1().SetCaption(QuestionPave);
  DeplacerLabel2();
  Label2().SetCaption(EchoAttente);
}

bool TForm4::Termine() const {
  return (ToucheActive == FirstPave && !PresencePave) || ToucheActive > LastTouche;
}

void TForm4::DeplacerLabel2() { Label2().SetLeft(Label1().Width() + 19); }

void TForm4::MontrerInvite(int32_t Index) {
  Affiche = TabloInvites[size_t(Index)];
  Label1().SetCaption(Affiche);
  DeplacerLabel2();
  Label2().SetCaption(EchoAttente);
}

bool TForm4::FormKeyDown(uint16_t Key, platform::TShiftState) {
  if (AppelPave) {
    PresencePave = Key == ToucheOui;
    AppelPave = false;
    ToucheActive = 0;
    MontrerInvite(ToucheActive);
    DeuxiemeFois = false;
    return false;
  }
  if (Key == ToucheVerNum || Termine()) return false;

  if (!DeuxiemeFois) {
    if (ToucheActive == FirstPave && Key == ToucheInsert) {
      platform::ShowMessage(messPaveNonNumerique);
      return false;
    }
    Label2().SetCaption(std::to_string(Key));
    ToucheProvisoire = Key;
    DeuxiemeFois = true;
    Affiche = RemplacerTaper(Affiche, " taper", " retaper");
    Label1().SetCaption(Affiche);
    DeplacerLabel2();
    return false;
  }

  if (Key != ToucheProvisoire) {
    platform::ShowMessage(messFrappesDifferentes);
    DeuxiemeFois = false;
    Affiche = RemplacerTaper(Affiche, " retaper", " taper");
    Label1().SetCaption(Affiche);
    DeplacerLabel2();
    Label2().SetCaption(EchoAttente);
    return false;
  }

  CCTouches[size_t(ToucheActive)] = Key;
  ++ToucheActive;
  nbApprises = ToucheActive;
  if (Termine()) {
    Label1().SetCaption(messTermine);
    DeplacerLabel2();
    Label2().SetCaption("");
  } else {
    DeuxiemeFois = false;
    MontrerInvite(ToucheActive);
  }
  return false;
}

// --- The main window's command ---------------------------------------------

using namespace parametrage;

void TForm1::MenuConfigClavierClick() {
  {
    TForm4 Form4;
    // The dialog has no button: only its closing ends it, whatever the result.
    Form4.ShowModal();
    // A prompt not reached in this opening (the user closed early, or has no
    // keypad) keeps its key setting: the table may hold 0 or an earlier
    // opening's code there, which the user did not type now.
    PrendreTouchesApprises(CCTouches, Form4.NbApprises());
  }
  CreerTabloTouches();
  MiseAJourRegistre();
}
