// Keyboard learning: the dialog driven key by key in its real modal window,
// opened from the menu "Aide", and what the main window does with the codes:
// key settings, key translation table, reg.xml, and keys acting on the grid.
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/registry.h"
#include "tests/workbench/harness.h"
#include "workbench/confkbd.h"
#include "workbench/parametrage.h"

using namespace harness;
using namespace confkbd;
namespace p = parametrage;

namespace {

using Codes = std::vector<uint16_t>;

// The codes a French AZERTY keyboard with a keypad gives for the 36 prompts:
// "/" is Shift+":" and "!" a key of its own, neither with a US code.
const Codes kFrancais = {49, 50, 51, 222, 53, 189, 55, 56, 57, 48, 187, 8,  9,   37,  38,     39, 40, 46,
                         256 + 60, 88, 186, 256 + 61, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 107, 109,
                         111, 110};

// Codes that no default holds, one per prompt: each shows where it went.
Codes Distincts(uint16_t base, size_t n = 36) {
  Codes c;
  for (size_t i = 0; i < n; ++i) c.push_back(uint16_t(base + i));
  return c;
}

// For each prompt: the value name in the key of key codes and the internal
// key code the key translation table must give its learnt code.
struct Destination {
  const char* valeur;
  uint16_t interne;
};
const Destination kDestinations[36] = {
    {"Touche1", 49},        {"Touche2", 50},         {"Touche3", 51},         {"Touche4", 52},
    {"Touche5", 53},        {"Touche6", 54},         {"Touche7", 55},         {"Touche8", 56},
    {"Touche9", 57},        {"Touche0", 48},         {"Toucheplus", 107},     {"Touchebksp", 8},
    {"Touchetab", 9},       {"Toucheflgch", 37},     {"Toucheflht", 38},      {"Touchefldr", 39},
    {"Toucheflbas", 40},    {"Touchesuppr", 46},     {"ToucheSlash", 191},    {"ToucheX", 109},
    {"ToucheN_Tuples", 186}, {"ToucheSurbrillance", 148}, {"Touchepad0", 48}, {"Touchepad1", 49},
    {"Touchepad2", 50},     {"Touchepad3", 51},      {"Touchepad4", 52},      {"Touchepad5", 53},
    {"Touchepad6", 54},     {"Touchepad7", 55},      {"Touchepad8", 56},      {"Touchepad9", 57},
    {"Touchepluspad", 107}, {"Touchemoinspad", 109}, {"Toucheslashpad", 191}, {"ToucheSupprPad", 46},
};

// The default code of each prompt's key setting, in prompt order.
const Codes kDefauts = {49, 50, 51, 222, 53, 189, 55, 56, 57, 48, 187, 8,   9,   37,  38,  39,  40,  46,
                        191, 88, 186, 148, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 107, 109, 111, 110};

// The window loses, then regains, the keyboard focus, as around a message box.
void PerdreEtReprendreLeFocus(platform::TForm& dlg) {
  Focus(dlg, false);
  Focus(dlg, true);
}

void Presser(platform::TForm& d, const Codes& codes) {
  for (uint16_t c : codes) d.KeyDown(c, 0);
}

// Each code pressed twice in a row: one prompt learnt per code.
void Apprendre(TForm4& d, const Codes& codes) {
  for (uint16_t c : codes) Presser(d, {c, c});
}

std::string Retaper(const char* invite) {
  std::string s = invite;
  return s.replace(s.find(" taper"), 6, " retaper");
}

// The label's left edge follows the prompt's width, whatever it shows.
void AttendreEchoPlace(TForm4& d) { EXPECT_EQ(d.Label2().Left(), d.Label1().Width() + 19); }

class Apprentissage : public WorkbenchTest {
protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    // As at program start: nothing learnt yet in this run.
    AppelPave = PresencePave = DeuxiemeFois = false;
    ToucheActive = 0;
    ToucheProvisoire = 0;
    Affiche.clear();
    CCTouches.fill(0);
  }
  void TearDown() override {
    platform::SetModalFormHook(nullptr);
    WorkbenchTest::TearDown();
  }

  // Chooses "Configurer Clavier"; `agir` works in the dialog as the user
  // would, then the dialog is closed with its close box.
  void Configurer(const std::function<void(TForm4&)>& agir) {
    int ouvertures = 0;
    platform::SetModalFormHook([&](platform::TForm& f) {
      auto& d = dynamic_cast<TForm4&>(f);
      ++ouvertures;
      agir(d);
      FermerParLaCase(d);
    });
    form->Menu("MenuConfigClavier").Click();
    Pump(10);
    platform::SetModalFormHook(nullptr);
    ASSERT_EQ(ouvertures, 1) << "the dialog was not shown once";
  }

  static int32_t Stocke(const std::string& nom) {
    platform::TRegistry reg;
    EXPECT_TRUE(reg.OpenKey("Software\\CarreluneLaz\\Touches", false));
    const auto v = reg.ReadInteger(nom);
    EXPECT_TRUE(v.has_value()) << nom;
    return v.value_or(-1);
  }

  static uint16_t Interne(uint16_t code) {
    const int32_t i = TForm1::dichotoWord(TableLocaleTouches, code);
    return i < 0 ? 0 : TableInternTouches[size_t(i)];
  }

  static std::vector<uint16_t*> Reglages() {
    return {&p::touche1, &p::touche2, &p::touche3, &p::touche4, &p::touche5, &p::touche6, &p::touche7,
            &p::touche8, &p::touche9, &p::touche0, &p::TouchePlus, &p::touchebksp, &p::touchetab,
            &p::toucheflgch, &p::toucheflht, &p::touchefldr, &p::toucheflbas, &p::touchesuppr,
            &p::ToucheSlash, &p::toucheX, &p::ToucheN_Tuples, &p::ToucheSurbrillance, &p::touchepad0,
            &p::touchepad1, &p::touchepad2, &p::touchepad3, &p::touchepad4, &p::touchepad5,
            &p::touchepad6, &p::touchepad7, &p::touchepad8, &p::touchepad9, &p::TouchePlusPad,
            &p::ToucheMoinsPad, &p::ToucheSlashPad, &p::ToucheSupprPad};
  }
};

TEST_F(Apprentissage, ASessionWithAKeypadGivesThe36Settings) {
  StartForm();
  p::CouleurGrand = 0x123456;  // a display setting changed in memory only
  const Codes codes = Distincts(1000);
  Configurer([&](TForm4& d) {
    EXPECT_EQ(d.Caption(), "Form4");
    EXPECT_EQ(d.Width(), 772);
    EXPECT_EQ(d.Height(), 79);
    EXPECT_EQ(d.Label1().Caption(), QuestionPave);
    EXPECT_EQ(d.Label2().Caption(), "?");
    Presser(d, {ToucheOui});
    for (size_t i = 0; i < 36; ++i) {
      EXPECT_EQ(d.Label1().Caption(), TabloInvites[i]);
      Presser(d, {codes[i]});
      EXPECT_EQ(d.Label1().Caption(), Retaper(TabloInvites[i]));
      EXPECT_EQ(d.Label2().Caption(), std::to_string(codes[i]));
      Presser(d, {codes[i]});
    }
    EXPECT_EQ(d.Label1().Caption(), messTermine);
    EXPECT_EQ(d.Label2().Caption(), "");
  });
  EXPECT_EQ(Retaper(TabloInvites[LastTouche]), "Veuillez retaper le touche Suppr (pavé numérique)");
  EXPECT_TRUE(responder.shown.empty());
  const auto reglages = Reglages();
  for (size_t i = 0; i < 36; ++i) {
    SCOPED_TRACE(kDestinations[i].valeur);
    EXPECT_EQ(*reglages[i], codes[i]);
    EXPECT_EQ(Stocke(kDestinations[i].valeur), codes[i]);
    EXPECT_EQ(Interne(codes[i]), kDestinations[i].interne);
  }
  EXPECT_EQ(p::toucheBidon, p::dfttoucheBidon) << "never learnt";
  EXPECT_EQ(Stocke("ToucheBidon"), 253);
  EXPECT_TRUE(std::is_sorted(TableLocaleTouches.begin(), TableLocaleTouches.end()));
  // The old codes are gone from the table.
  for (uint16_t c : kDefauts) EXPECT_EQ(TForm1::dichotoWord(TableLocaleTouches, c), -1) << c;
  platform::TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\CarreluneLaz", false));
  EXPECT_EQ(reg.ReadInteger("CouleurGrand").value_or(0), 0x123456) << "every setting is saved";
}

// The first run builds no key table: no key acts until the learning, after
// which the keys of a French keyboard act on the grid.
TEST_F(Apprentissage, OnTheFirstRunTheKeysActAfterTheLearning) {
  TableLocaleTouches.fill(0);  // as in a fresh process
  TableInternTouches.fill(0);
  StartForm(true);
  ASSERT_EQ(responder.shown.size(), 1u);
  responder.shown.clear();
  Presser(*form, {49, 222, 101});
  EXPECT_EQ(tabCase[0]->GetAfficher(), "") << "no key acts before the learning";

  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui});
    Apprendre(d, kFrancais);
    EXPECT_EQ(d.Label1().Caption(), messTermine);
  });
  EXPECT_TRUE(responder.shown.empty());
  EXPECT_EQ(p::ToucheSlash, 256 + 60);
  EXPECT_EQ(p::ToucheSurbrillance, 256 + 61);
  EXPECT_EQ(Stocke("ToucheSlash"), 256 + 60);
  EXPECT_EQ(Stocke("ToucheSurbrillance"), 256 + 61);
  EXPECT_EQ(Stocke("Touche4"), 222);

  // "1", "4" of the main keyboard and "5" of the keypad.
  p::ProblemeModifie = false;
  Presser(*form, {49, 222, 101});
  EXPECT_EQ(tabCase[0]->GetAfficher(), "145");
  EXPECT_TRUE(p::ProblemeModifie);
  // The US codes of "/" and of the highlight key act no more; "!" arms it.
  Presser(*form, {191, 148});
  EXPECT_FALSE(Exclamation);
  Presser(*form, {256 + 61});
  EXPECT_TRUE(Exclamation);
}

TEST_F(Apprentissage, WithoutAKeypadTheLearningStopsAfter22Keys) {
  const uint16_t reponses[] = {78 /* N */, 27 /* Échap */, 16 /* Maj */, ToucheVerNum};
  for (uint16_t reponse : reponses) {
    SCOPED_TRACE(reponse);
    StartForm();
    // An earlier opening of this run left keypad codes in the table.
    std::fill(CCTouches.begin() + FirstPave, CCTouches.end(), uint16_t(555));
    const Codes codes = Distincts(2000, 22);
    Configurer([&](TForm4& d) {
      Presser(d, {reponse});
      EXPECT_EQ(d.Label1().Caption(), TabloInvites[0]);
      Apprendre(d, Codes(codes.begin(), codes.end() - 1));
      EXPECT_EQ(d.Label1().Caption(), TabloInvites[21]);
      Apprendre(d, {codes.back()});
      EXPECT_EQ(d.Label1().Caption(), messTermine) << "the end comes after the Surbrillance key";
      EXPECT_EQ(d.Label2().Caption(), "");
      AttendreEchoPlace(d);
    });
    const auto reglages = Reglages();
    for (size_t i = 0; i < 36; ++i) {
      SCOPED_TRACE(kDestinations[i].valeur);
      // The keypad settings were not typed now: they keep their values.
      const uint16_t attendu = i < 22 ? codes[i] : kDefauts[i];
      EXPECT_EQ(*reglages[i], attendu);
      EXPECT_EQ(Stocke(kDestinations[i].valeur), attendu);
      EXPECT_EQ(Interne(attendu), kDestinations[i].interne);
    }
    EXPECT_EQ(TForm1::dichotoWord(TableLocaleTouches, 555), -1);
    CloseForm();
    std::remove(home.RegistryPath().c_str());
  }
}

TEST_F(Apprentissage, TwoDifferentPressesAskForTheKeyAgain) {
  StartForm();
  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui, 49});
    EXPECT_EQ(d.Label1().Caption(), Retaper(TabloInvites[0]));
    EXPECT_EQ(d.Label2().Caption(), "49");
    Presser(d, {50});
    EXPECT_EQ(responder.Texts(), std::vector<std::string>{messFrappesDifferentes});
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[0]);
    EXPECT_EQ(d.Label2().Caption(), "?");
    AttendreEchoPlace(d);
    EXPECT_EQ(CCTouches[0], 0) << "nothing learnt";
    // The next press is a first press again.
    Presser(d, {50, 50});
    EXPECT_EQ(CCTouches[0], 50);
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[1]);
  });
  EXPECT_EQ(p::touche1, 50);
  EXPECT_EQ(responder.shown.size(), 1u);
}

TEST_F(Apprentissage, TheEchoShowsTheCodeAndFollowsThePromptsWidth) {
  StartForm();
  Configurer([&](TForm4& d) {
    EXPECT_EQ(d.Label1().Left(), 8);
    EXPECT_EQ(d.Label1().Top(), 23);
    EXPECT_EQ(d.Label2().Top(), 29);
    AttendreEchoPlace(d);
    const int largeurQuestion = d.Label1().Width();
    Presser(d, {ToucheOui});
    AttendreEchoPlace(d);
    EXPECT_NE(d.Label1().Width(), largeurQuestion);
    Presser(d, {316});
    EXPECT_EQ(d.Label2().Caption(), "316");
    EXPECT_EQ(d.Label1().Caption(), "Veuillez retaper la touche 1 (clavier normal)");
    AttendreEchoPlace(d);
    Presser(d, {316});
    EXPECT_EQ(d.Label2().Caption(), "?");
    AttendreEchoPlace(d);
  });
}

TEST_F(Apprentissage, NumLockNeverCountsAsAPress) {
  StartForm();
  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui, ToucheVerNum});
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[0]);
    EXPECT_EQ(d.Label2().Caption(), "?");
    EXPECT_FALSE(DeuxiemeFois);
    Presser(d, {49, ToucheVerNum, 49});
    EXPECT_TRUE(responder.shown.empty()) << "Num Lock between two presses is no mismatch";
    EXPECT_EQ(CCTouches[0], 49);
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[1]);
  });
  EXPECT_EQ(std::count(CCTouches.begin(), CCTouches.end(), ToucheVerNum), 0);
}

TEST_F(Apprentissage, InsertIsRefusedAtTheFirstKeypadPromptOnly) {
  StartForm();
  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui});
    Apprendre(d, {ToucheInsert});  // Insert at the key 1: learnt like any key
    EXPECT_EQ(CCTouches[0], ToucheInsert);
    Apprendre(d, Distincts(3000, FirstPave - 1));
    ASSERT_EQ(d.Label1().Caption(), TabloInvites[FirstPave]);
    Presser(d, {ToucheInsert});
    EXPECT_EQ(responder.Texts(), std::vector<std::string>{messPaveNonNumerique});
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[FirstPave]);
    EXPECT_EQ(d.Label2().Caption(), "?");
    EXPECT_FALSE(DeuxiemeFois);
    Apprendre(d, {96});
    EXPECT_EQ(CCTouches[FirstPave], 96);
    // At the next keypad prompt Insert is learnt again.
    Apprendre(d, {ToucheInsert});
    EXPECT_EQ(CCTouches[FirstPave + 1], ToucheInsert);
  });
  EXPECT_EQ(responder.shown.size(), 1u);
  EXPECT_EQ(p::touche1, ToucheInsert);
  EXPECT_EQ(p::touchepad1, ToucheInsert);
}

TEST_F(Apprentissage, AfterTheEndKeysChangeNothing) {
  StartForm();
  Configurer([&](TForm4& d) {
    Presser(d, {78});
    Apprendre(d, Distincts(4000, 22));
    const auto appris = CCTouches;
    Presser(d, {49, 49, 45, 45, 79, 144, 96, 96});
    EXPECT_EQ(d.Label1().Caption(), messTermine);
    EXPECT_EQ(d.Label2().Caption(), "");
    EXPECT_EQ(CCTouches, appris);
  });
  EXPECT_TRUE(responder.shown.empty());
}

// Closed before the end: the prompts answered take their codes, the others
// keep their settings; the table is built and saved all the same.
TEST_F(Apprentissage, ClosingBeforeTheEnd) {
  TableLocaleTouches.fill(0);
  TableInternTouches.fill(0);
  StartForm(true);
  responder.shown.clear();
  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui});
    Apprendre(d, {1001, 1002});
    Presser(d, {1003});  // the key 3 is pressed once only
  });
  const auto reglages = Reglages();
  for (size_t i = 0; i < 36; ++i) {
    const uint16_t attendu = i == 0 ? 1001 : i == 1 ? 1002 : kDefauts[i];
    EXPECT_EQ(*reglages[i], attendu) << i;
    EXPECT_EQ(Stocke(kDestinations[i].valeur), attendu) << i;
  }
  Presser(*form, {1001, 1002, 51});
  EXPECT_EQ(tabCase[0]->GetAfficher(), "123") << "the keys act once the dialog is closed";
}

// The learnt codes live for the run; each opening asks the question again
// and replaces only what is typed in it.
TEST_F(Apprentissage, ASecondOpeningInTheSameSession) {
  StartForm();
  const Codes premiers = Distincts(1000);
  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui});
    Apprendre(d, premiers);
  });
  Configurer([&](TForm4& d) {
    EXPECT_EQ(d.Label1().Caption(), QuestionPave);
    EXPECT_EQ(CCTouches[5], premiers[5]) << "kept from the first opening";
    Presser(d, {ToucheOui});
    Apprendre(d, {77});
  });
  EXPECT_EQ(CCTouches[0], 77);
  EXPECT_EQ(CCTouches[5], premiers[5]);
  const auto reglages = Reglages();
  for (size_t i = 0; i < 36; ++i) EXPECT_EQ(*reglages[i], i == 0 ? 77 : premiers[i]) << i;
  // Closed at the question: nothing changes, though the table holds codes.
  Configurer([&](TForm4&) {});
  for (size_t i = 0; i < 36; ++i) EXPECT_EQ(*reglages[i], i == 0 ? 77 : premiers[i]) << i;
}

// After a message box the dialog becomes active again: the learning goes on
// at the same prompt instead of asking the keypad question anew.
TEST_F(Apprentissage, TheQuestionIsAskedOncePerOpening) {
  StartForm();
  Configurer([&](TForm4& d) {
    // A window just shown under the pointer takes the focus from the X
    // server: that activation comes first, before the one counted here.
    ASSERT_TRUE(Dessine());
    int activations = 0;
    auto activer = d.OnActivate;
    d.OnActivate = [&] {
      ++activations;
      activer();
    };
    Presser(d, {ToucheOui});
    Apprendre(d, {1000});
    Presser(d, {1001, 1002});  // mismatch: a message box takes the focus
    PerdreEtReprendreLeFocus(d);
    ASSERT_TRUE(Dessine());
    d.OnActivate = activer;
    EXPECT_EQ(activations, 1) << "the test must make the dialog active again";
    EXPECT_FALSE(AppelPave);
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[1]);
    Apprendre(d, {1001});
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[2]);
  });
  EXPECT_EQ(p::touche1, 1000);
  EXPECT_EQ(p::touche2, 1001);
}

// The rows of the dialog's client area, from `x0` to `x1`, that hold dark
// pixels, as the screen shows them: first and last, or -1 when none.
std::pair<int, int> LignesEncrees(platform::TForm& d, int x0, int x1) {
  GdkWindow* w = gtk_widget_get_window(d.ClientArea().Handle());
  const int largeur = gdk_window_get_width(w), hauteur = gdk_window_get_height(w);
  GdkPixbuf* image = gdk_pixbuf_get_from_drawable(nullptr, w, nullptr, 0, 0, 0, 0, largeur, hauteur);
  if (!image) return {-1, -1};
  const int n = gdk_pixbuf_get_n_channels(image), pas = gdk_pixbuf_get_rowstride(image);
  const guchar* px = gdk_pixbuf_get_pixels(image);
  int premiere = -1, derniere = -1;
  for (int y = 0; y < hauteur; ++y)
    for (int x = std::max(0, x0); x < std::min(largeur, x1); ++x) {
      const guchar* p = px + y * pas + x * n;
      if (p[0] + p[1] + p[2] < 3 * 100) {
        if (premiere < 0) premiere = y;
        derniere = y;
        break;
      }
    }
  g_object_unref(image);
  return {premiere, derniere};
}

// The prompt is drawn in a 19-pixel font, the echo in the window's smaller one.
TEST_F(Apprentissage, ThePromptIsWrittenLarge) {
  StartForm();
  Configurer([&](TForm4& d) {
    Presser(d, {ToucheOui, 49});
    ASSERT_TRUE(Dessine());
    const auto invite = LignesEncrees(d, d.Label1().Left(), d.Label1().Left() + d.Label1().Width());
    const auto echo = LignesEncrees(d, d.Label2().Left(), d.Label2().Left() + d.Label2().Width());
    ASSERT_GE(invite.first, 0) << "the prompt is not on the screen";
    ASSERT_GE(echo.first, 0) << "the echo is not on the screen";
    // From the top of "l" and "(" to the bottom of "(": about 0.9 of the size.
    const int hauteurInvite = invite.second - invite.first + 1;
    EXPECT_GE(hauteurInvite, 15);
    EXPECT_LE(hauteurInvite, 21);
    EXPECT_GE(invite.first, 23);
    // "49": digits are about 0.73 of the window font's size.
    const int hauteurEcho = echo.second - echo.first + 1;
    EXPECT_LT(hauteurEcho, 12);
    EXPECT_GE(echo.first, 29);
  });
}

// Real key events reach the dialog's key handler as their key codes.
TEST_F(Apprentissage, RealKeyPresses) {
  StartForm();
  Configurer([&](TForm4& d) {
    Touche(d, GDK_KEY_o);
    EXPECT_TRUE(PresencePave);
    Touche(d, GDK_KEY_1);
    EXPECT_EQ(d.Label2().Caption(), "49");
    Touche(d, GDK_KEY_1);
    Touche(d, GDK_KEY_Num_Lock);
    Touche(d, GDK_KEY_a);
    Touche(d, GDK_KEY_A);  // Shift+A: the same key
    EXPECT_EQ(d.Label1().Caption(), TabloInvites[2]);
  });
  EXPECT_EQ(p::touche1, 49);
  EXPECT_EQ(p::touche2, 65);
}

}  // namespace
