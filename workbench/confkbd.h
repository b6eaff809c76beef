// The keyboard-learning dialog: it finds out the key codes of the user's own
// keyboard for the 36 command keys, each taken once the same key has been
// pressed twice in a row. The main window creates it for one opening, shows
// it modally and, once it is closed, takes the learnt codes into the key
// settings.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/controls.h"
#include "platform/forms.h"
#include "workbench/tableau_touches.h"

namespace confkbd {

constexpr int32_t FirstPave = 22;   // the first keypad prompt
constexpr int32_t LastTouche = parametrage::MAX_TOUCHES - 1;  // the last prompt

namespace detail {
constexpr std::array<const char*, parametrage::MAX_TOUCHES> Invites() {
  std::array<const char*, parametrage::MAX_TOUCHES> t{};
  for (std::size_t i = 0; i < t.size(); ++i)
    t[i] = parametrage::TouchesDeCommande[parametrage::OrdreDesInvites[i]].invite;
  return t;
}
}  // namespace detail

// One prompt per command key, in the order they are learnt.
inline constexpr std::array<const char*, parametrage::MAX_TOUCHES> TabloInvites = detail::Invites();

inline constexpr char QuestionPave[] = "Votre clavier possède-t-il un pavé numérique ? (o/n)";
inline constexpr char EchoAttente[] = "?";
inline constexpr char messPaveNonNumerique[] = "Le pavé n'est pas en numérique : appuyez sur Ver Num";
inline constexpr char messFrappesDifferentes[] = "Erreur : les deux frappes ne sont pas identiques";
inline constexpr char messTermine[] = "Merci, c'est Terminé : vous pouvez fermer la fenêtre !";

// Key codes the dialog treats apart.
constexpr uint16_t ToucheOui = 79;       // the letter O
constexpr uint16_t ToucheVerNum = 144;   // Num Lock
constexpr uint16_t ToucheInsert = 45;    // the keypad's 0 while Num Lock is off

// Process-wide, so that they outlive the dialog: the learnt codes stay from
// one opening to the next within a run.
extern bool AppelPave;            // the keypad question is pending
extern bool PresencePave;         // the keyboard has a keypad
extern int32_t ToucheActive;      // the current prompt, 0 to 35
extern bool DeuxiemeFois;         // a first press is held, its repetition awaited
extern uint16_t ToucheProvisoire; // that first press
extern std::string Affiche;       // the prompt on show
extern TTableTouches CCTouches;  // the learnt codes, in prompt order

}  // namespace confkbd

class TForm4 : public platform::TForm {
public:
  // Builds the window from its form resource.
  TForm4();

  // Window events.
  void FormActivate();
  bool FormKeyDown(uint16_t Key, platform::TShiftState Shift);

  // How many prompts, from the first, were learnt in this opening: only
  // their codes are the user's own typing now.
  int32_t NbApprises() const { return nbApprises; }

  // Components of the form resource.
  platform::TLabel Label1() const { return Label("Label1"); }
  platform::TLabel Label2() const { return Label("Label2"); }

private:
  bool Termine() const;
  void DeplacerLabel2();
  void MontrerInvite(int32_t Index);

  // The dialog becomes active again after each of its message boxes; the
  // keypad question belongs to its first activation only.
  bool Activation = true;
  int32_t nbApprises = 0;
};
