// Key codes per physical key, from synthetic events of a pc105 keyboard with
// the US and French layouts (X keycodes: AE01..AE10 = 10..19, AD01 = 24 ...).
#include "platform/keys.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using platform::VirtualKeyFromEvent;
using platform::VirtualKeyFromKeysyms;

namespace {

// One physical key: the keyval delivered without and with Shift, the keysyms
// of its levels 0 and 1, its keycode and the code it must give either way.
struct KeyRow {
  // Label for SCOPED_TRACE, so a failing check names its row.
  const char* name;
  // plain and shifted are keyvals as delivered; level0 and level1 are what the keymap holds for
  // the key, with 0 where there is no keysym, as in the one-level Return and modifier rows.
  unsigned plain, shifted, level0, level1;
  // Decides the code only for keys whose keysyms give none, which then get 256 + keycode.
  uint16_t keycode;
  uint16_t expected;
};

// Calls VirtualKeyFromKeysyms twice per row with the same levels and keycode, once with the plain
// and once with the shifted keyval, so a row passes only if Shift leaves the key's code unchanged.
// n is the row count, which each caller computes as sizeof rows / sizeof rows[0].
void CheckRows(const KeyRow* rows, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const KeyRow& r = rows[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.expected, VirtualKeyFromKeysyms(r.plain, r.level0, r.level1, r.keycode));
    EXPECT_EQ(r.expected, VirtualKeyFromKeysyms(r.shifted, r.level0, r.level1, r.keycode));
  }
}

// On the US layout each level 0 keysym has a code of its own: AE01 '1' gives 49, AE10 '0' gives 48
// and AD01 'q' gives 81, while grave gives 192, minus 189 and less 226. The shifted keysyms, such
// as '!' or '(', do not change these codes.
TEST(Keys, UsLayout) {
  const KeyRow rows[] = {
      {"TLDE grave", GDK_KEY_grave, GDK_KEY_asciitilde, GDK_KEY_grave, GDK_KEY_asciitilde, 49, 192},
      {"AE01 1", GDK_KEY_1, GDK_KEY_exclam, GDK_KEY_1, GDK_KEY_exclam, 10, 49},
      {"AE04 4", GDK_KEY_4, GDK_KEY_dollar, GDK_KEY_4, GDK_KEY_dollar, 13, 52},
      {"AE06 6", GDK_KEY_6, GDK_KEY_asciicircum, GDK_KEY_6, GDK_KEY_asciicircum, 15, 54},
      {"AE09 9", GDK_KEY_9, GDK_KEY_parenleft, GDK_KEY_9, GDK_KEY_parenleft, 18, 57},
      {"AE10 0", GDK_KEY_0, GDK_KEY_parenright, GDK_KEY_0, GDK_KEY_parenright, 19, 48},
      {"AE11 minus", GDK_KEY_minus, GDK_KEY_underscore, GDK_KEY_minus, GDK_KEY_underscore, 20, 189},
      {"AE12 equal", GDK_KEY_equal, GDK_KEY_plus, GDK_KEY_equal, GDK_KEY_plus, 21, 187},
      {"AD01 q", GDK_KEY_q, GDK_KEY_Q, GDK_KEY_q, GDK_KEY_Q, 24, 81},
      {"AD11 bracketleft", GDK_KEY_bracketleft, GDK_KEY_braceleft, GDK_KEY_bracketleft, GDK_KEY_braceleft, 34, 219},
      {"AD12 bracketright", GDK_KEY_bracketright, GDK_KEY_braceright, GDK_KEY_bracketright, GDK_KEY_braceright, 35, 221},
      {"AC01 a", GDK_KEY_a, GDK_KEY_A, GDK_KEY_a, GDK_KEY_A, 38, 65},
      {"AC10 semicolon", GDK_KEY_semicolon, GDK_KEY_colon, GDK_KEY_semicolon, GDK_KEY_colon, 47, 186},
      {"AC11 apostrophe", GDK_KEY_apostrophe, GDK_KEY_quotedbl, GDK_KEY_apostrophe, GDK_KEY_quotedbl, 48, 222},
      {"BKSL backslash", GDK_KEY_backslash, GDK_KEY_bar, GDK_KEY_backslash, GDK_KEY_bar, 51, 220},
      {"AB02 x", GDK_KEY_x, GDK_KEY_X, GDK_KEY_x, GDK_KEY_X, 53, 88},
      {"AB07 m", GDK_KEY_m, GDK_KEY_M, GDK_KEY_m, GDK_KEY_M, 58, 77},
      {"AB08 comma", GDK_KEY_comma, GDK_KEY_less, GDK_KEY_comma, GDK_KEY_less, 59, 188},
      {"AB09 period", GDK_KEY_period, GDK_KEY_greater, GDK_KEY_period, GDK_KEY_greater, 60, 190},
      {"AB10 slash", GDK_KEY_slash, GDK_KEY_question, GDK_KEY_slash, GDK_KEY_question, 61, 191},
      {"LSGT less", GDK_KEY_less, GDK_KEY_greater, GDK_KEY_less, GDK_KEY_greater, 94, 226},
  };
  CheckRows(rows, sizeof rows / sizeof rows[0]);
}

// Codes follow the keysym, not the position: 'a' on AD01 gives 65, and apostrophe on AE04 gives
// 222, as on the US AC11. Not every level 1 keysym with a code counts, though. AB09 has slash on
// level 1, which gives 191 on the US AB10, yet it falls back to 256 + 60 = 316. AE11, with ')' and
// '°', gets 256 + 20 = 276.
TEST(Keys, FrenchLayout) {
  const KeyRow rows[] = {
      // Top row: digits from level 1, except the two keys whose level 0
      // is already a known punctuation key.
      {"AE01 ampersand", GDK_KEY_ampersand, GDK_KEY_1, GDK_KEY_ampersand, GDK_KEY_1, 10, 49},
      {"AE02 eacute", GDK_KEY_eacute, GDK_KEY_2, GDK_KEY_eacute, GDK_KEY_2, 11, 50},
      {"AE03 quotedbl", GDK_KEY_quotedbl, GDK_KEY_3, GDK_KEY_quotedbl, GDK_KEY_3, 12, 51},
      {"AE04 apostrophe", GDK_KEY_apostrophe, GDK_KEY_4, GDK_KEY_apostrophe, GDK_KEY_4, 13, 222},
      {"AE05 parenleft", GDK_KEY_parenleft, GDK_KEY_5, GDK_KEY_parenleft, GDK_KEY_5, 14, 53},
      {"AE06 minus", GDK_KEY_minus, GDK_KEY_6, GDK_KEY_minus, GDK_KEY_6, 15, 189},
      {"AE07 egrave", GDK_KEY_egrave, GDK_KEY_7, GDK_KEY_egrave, GDK_KEY_7, 16, 55},
      {"AE08 underscore", GDK_KEY_underscore, GDK_KEY_8, GDK_KEY_underscore, GDK_KEY_8, 17, 56},
      {"AE09 ccedilla", GDK_KEY_ccedilla, GDK_KEY_9, GDK_KEY_ccedilla, GDK_KEY_9, 18, 57},
      {"AE10 agrave", GDK_KEY_agrave, GDK_KEY_0, GDK_KEY_agrave, GDK_KEY_0, 19, 48},
      {"AE11 parenright", GDK_KEY_parenright, GDK_KEY_degree, GDK_KEY_parenright, GDK_KEY_degree, 20, 256 + 20},
      {"AE12 equal", GDK_KEY_equal, GDK_KEY_plus, GDK_KEY_equal, GDK_KEY_plus, 21, 187},
      // Letters give their own code wherever the layout puts them.
      {"AD01 a", GDK_KEY_a, GDK_KEY_A, GDK_KEY_a, GDK_KEY_A, 24, 65},
      {"AD02 z", GDK_KEY_z, GDK_KEY_Z, GDK_KEY_z, GDK_KEY_Z, 25, 90},
      {"AC01 q", GDK_KEY_q, GDK_KEY_Q, GDK_KEY_q, GDK_KEY_Q, 38, 81},
      {"AC10 m", GDK_KEY_m, GDK_KEY_M, GDK_KEY_m, GDK_KEY_M, 47, 77},
      {"AB02 x", GDK_KEY_x, GDK_KEY_X, GDK_KEY_x, GDK_KEY_X, 53, 88},
      {"AB07 comma", GDK_KEY_comma, GDK_KEY_question, GDK_KEY_comma, GDK_KEY_question, 58, 188},
      {"AB08 semicolon", GDK_KEY_semicolon, GDK_KEY_period, GDK_KEY_semicolon, GDK_KEY_period, 59, 186},
      {"LSGT less", GDK_KEY_less, GDK_KEY_greater, GDK_KEY_less, GDK_KEY_greater, 94, 226},
      // Keys with no code of their own: each gets one from its keycode.
      {"TLDE twosuperior", GDK_KEY_twosuperior, GDK_KEY_asciitilde, GDK_KEY_twosuperior, GDK_KEY_asciitilde, 49, 256 + 49},
      {"AD11 dead_circumflex", GDK_KEY_dead_circumflex, GDK_KEY_dead_diaeresis, GDK_KEY_dead_circumflex, GDK_KEY_dead_diaeresis, 34, 256 + 34},
      {"AD12 dollar", GDK_KEY_dollar, GDK_KEY_sterling, GDK_KEY_dollar, GDK_KEY_sterling, 35, 256 + 35},
      {"AC11 ugrave", GDK_KEY_ugrave, GDK_KEY_percent, GDK_KEY_ugrave, GDK_KEY_percent, 48, 256 + 48},
      {"BKSL asterisk", GDK_KEY_asterisk, GDK_KEY_mu, GDK_KEY_asterisk, GDK_KEY_mu, 51, 256 + 51},
      {"AB09 colon", GDK_KEY_colon, GDK_KEY_slash, GDK_KEY_colon, GDK_KEY_slash, 60, 256 + 60},
      {"AB10 exclam", GDK_KEY_exclam, GDK_KEY_section, GDK_KEY_exclam, GDK_KEY_section, 61, 256 + 61},
  };
  CheckRows(rows, sizeof rows / sizeof rows[0]);
}

// Named keys keep one code whatever Shift delivers: Tab and ISO_Left_Tab both give 9, Alt_L and
// Meta_L both give 18, and both Shift keys give 16, as both Control keys give 17, so left and
// right share a code. NMLK keeps 144 although its level 1 is Pointer_EnableKeys.
TEST(Keys, NamedKeys) {
  const KeyRow rows[] = {
      {"BKSP", GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_BackSpace, GDK_KEY_BackSpace, 22, 8},
      {"TAB", GDK_KEY_Tab, GDK_KEY_ISO_Left_Tab, GDK_KEY_Tab, GDK_KEY_ISO_Left_Tab, 23, 9},
      {"RTRN", GDK_KEY_Return, GDK_KEY_Return, GDK_KEY_Return, 0, 36, 13},
      {"LFSH", GDK_KEY_Shift_L, GDK_KEY_Shift_L, GDK_KEY_Shift_L, 0, 50, 16},
      {"RTSH", GDK_KEY_Shift_R, GDK_KEY_Shift_R, GDK_KEY_Shift_R, 0, 62, 16},
      {"LCTL", GDK_KEY_Control_L, GDK_KEY_Control_L, GDK_KEY_Control_L, 0, 37, 17},
      {"RCTL", GDK_KEY_Control_R, GDK_KEY_Control_R, GDK_KEY_Control_R, 0, 105, 17},
      {"LALT", GDK_KEY_Alt_L, GDK_KEY_Meta_L, GDK_KEY_Alt_L, GDK_KEY_Meta_L, 64, 18},
      {"ESC", GDK_KEY_Escape, GDK_KEY_Escape, GDK_KEY_Escape, 0, 9, 27},
      // Some layouts put a no-break space on Shift+space.
      {"SPCE", GDK_KEY_space, GDK_KEY_nobreakspace, GDK_KEY_space, GDK_KEY_nobreakspace, 65, 32},
      {"PGUP", GDK_KEY_Prior, GDK_KEY_Prior, GDK_KEY_Prior, 0, 112, 33},
      {"PGDN", GDK_KEY_Next, GDK_KEY_Next, GDK_KEY_Next, 0, 117, 34},
      {"END", GDK_KEY_End, GDK_KEY_End, GDK_KEY_End, 0, 115, 35},
      {"HOME", GDK_KEY_Home, GDK_KEY_Home, GDK_KEY_Home, 0, 110, 36},
      {"LEFT", GDK_KEY_Left, GDK_KEY_Left, GDK_KEY_Left, 0, 113, 37},
      {"UP", GDK_KEY_Up, GDK_KEY_Up, GDK_KEY_Up, 0, 111, 38},
      {"RGHT", GDK_KEY_Right, GDK_KEY_Right, GDK_KEY_Right, 0, 114, 39},
      {"DOWN", GDK_KEY_Down, GDK_KEY_Down, GDK_KEY_Down, 0, 116, 40},
      {"INS", GDK_KEY_Insert, GDK_KEY_Insert, GDK_KEY_Insert, 0, 118, 45},
      {"DELE", GDK_KEY_Delete, GDK_KEY_Delete, GDK_KEY_Delete, 0, 119, 46},
      {"FK01", GDK_KEY_F1, GDK_KEY_F1, GDK_KEY_F1, GDK_KEY_F1, 67, 112},
      {"FK10", GDK_KEY_F10, GDK_KEY_F10, GDK_KEY_F10, GDK_KEY_F10, 76, 121},
      {"FK12", GDK_KEY_F12, GDK_KEY_F12, GDK_KEY_F12, GDK_KEY_F12, 96, 123},
      {"NMLK", GDK_KEY_Num_Lock, GDK_KEY_Num_Lock, GDK_KEY_Num_Lock, GDK_KEY_Pointer_EnableKeys, 77, 144},
  };
  CheckRows(rows, sizeof rows / sizeof rows[0]);
}

// With Ctrl+Alt, F1 can deliver Switch_VT_1, which matches neither level of keycode 67; the result
// is still 112, the FK01 code, so such a keyval keeps the key's code.
TEST(Keys, CtrlAltFunctionKeyKeepsItsCode) {
  EXPECT_EQ(112, VirtualKeyFromKeysyms(GDK_KEY_Switch_VT_1, GDK_KEY_F1, GDK_KEY_F1, 67));
}

// A keypad key: its keysyms without Num Lock (level 0) and with it (level 1).
struct KeypadRow {
  const char* name;
  unsigned off, on;
  uint16_t keycode;
  // codeOff is expected when off is delivered, and codeOn when on is.
  uint16_t codeOff, codeOn;
};

// Unlike CheckRows, the delivered keyval picks the code here. With the same levels and keycode,
// KP_Home gives 36, the Home code of NamedKeys, while KP_7 gives 103, and KP_Begin gives 12. The
// KPDL comma row shows that KP_Separator gives the same 110 as KP_Decimal.
TEST(Keys, KeypadFollowsNumLock) {
  const KeypadRow rows[] = {
      {"KP7", GDK_KEY_KP_Home, GDK_KEY_KP_7, 79, 36, 103},
      {"KP8", GDK_KEY_KP_Up, GDK_KEY_KP_8, 80, 38, 104},
      {"KP9", GDK_KEY_KP_Prior, GDK_KEY_KP_9, 81, 33, 105},
      {"KP4", GDK_KEY_KP_Left, GDK_KEY_KP_4, 83, 37, 100},
      {"KP5", GDK_KEY_KP_Begin, GDK_KEY_KP_5, 84, 12, 101},
      {"KP6", GDK_KEY_KP_Right, GDK_KEY_KP_6, 85, 39, 102},
      {"KP1", GDK_KEY_KP_End, GDK_KEY_KP_1, 87, 35, 97},
      {"KP2", GDK_KEY_KP_Down, GDK_KEY_KP_2, 88, 40, 98},
      {"KP3", GDK_KEY_KP_Next, GDK_KEY_KP_3, 89, 34, 99},
      {"KP0", GDK_KEY_KP_Insert, GDK_KEY_KP_0, 90, 45, 96},
      {"KPDL", GDK_KEY_KP_Delete, GDK_KEY_KP_Decimal, 91, 46, 110},
      // Decimal-comma layouts deliver KP_Separator for the same key.
      {"KPDL comma", GDK_KEY_KP_Delete, GDK_KEY_KP_Separator, 91, 46, 110},
  };
  for (const KeypadRow& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.codeOff, VirtualKeyFromKeysyms(r.off, r.off, r.on, r.keycode));
    EXPECT_EQ(r.codeOn, VirtualKeyFromKeysyms(r.on, r.off, r.on, r.keycode));
  }
}

// Operators carry the same keysym on both levels, so neither Shift nor Num Lock changes their
// code; KP_Enter, with no level 1, gives 13 like Return.
TEST(Keys, KeypadOperatorsIgnoreNumLockAndShift) {
  const KeyRow rows[] = {
      {"KPDV", GDK_KEY_KP_Divide, GDK_KEY_KP_Divide, GDK_KEY_KP_Divide, GDK_KEY_KP_Divide, 106, 111},
      {"KPMU", GDK_KEY_KP_Multiply, GDK_KEY_KP_Multiply, GDK_KEY_KP_Multiply, GDK_KEY_KP_Multiply, 63, 106},
      {"KPSU", GDK_KEY_KP_Subtract, GDK_KEY_KP_Subtract, GDK_KEY_KP_Subtract, GDK_KEY_KP_Subtract, 82, 109},
      {"KPAD", GDK_KEY_KP_Add, GDK_KEY_KP_Add, GDK_KEY_KP_Add, GDK_KEY_KP_Add, 86, 107},
      {"KPEN", GDK_KEY_KP_Enter, GDK_KEY_KP_Enter, GDK_KEY_KP_Enter, 0, 104, 13},
  };
  CheckRows(rows, sizeof rows / sizeof rows[0]);
}

// Keys with no code fall back to 256 + keycode: Menu on 135 gives 391, Pause on 127 gives 383 even
// with Break on its level 1, and keycode 255 with no keysym at all gives 511. Because the keycode
// is part of the code, the French dollar and ugrave keys on 35 and 48 get 291 and 304.
TEST(Keys, KeysWithoutCodeGetOneFromTheirKeycode) {
  // Menu, Pause, a keycode the keymap leaves empty.
  EXPECT_EQ(256 + 135, VirtualKeyFromKeysyms(GDK_KEY_Menu, GDK_KEY_Menu, 0, 135));
  EXPECT_EQ(256 + 127, VirtualKeyFromKeysyms(GDK_KEY_Pause, GDK_KEY_Pause, GDK_KEY_Break, 127));
  EXPECT_EQ(256 + 255, VirtualKeyFromKeysyms(0, 0, 0, 255));
  // Two unknown keys never share a code.
  EXPECT_NE(VirtualKeyFromKeysyms(GDK_KEY_dollar, GDK_KEY_dollar, GDK_KEY_sterling, 35),
            VirtualKeyFromKeysyms(GDK_KEY_ugrave, GDK_KEY_ugrave, GDK_KEY_percent, 48));
}

// The same translation from a real event, the levels read from the display's
// own keymap.
TEST(Keys, RealEventUsesTheKeymap) {
  // An X display is needed: with DISPLAY unset or empty the test is skipped, not failed.
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no DISPLAY";
  int argc = 0;
  char** argv = nullptr;
  // gdk_init_check with no arguments opens the display named by DISPLAY, and returns false instead
  // of exiting when it cannot.
  ASSERT_TRUE(gdk_init_check(&argc, &argv)) << "cannot open display " << display;

  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // Asks the display's keymap which keycode carries 'a', so no keycode is assumed; GDK allocates
  // the entries array, which is freed with g_free once the first keycode is copied.
  ASSERT_TRUE(gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), GDK_KEY_a, &keys, &count));
  ASSERT_GT(count, 0);
  const guint keycode = keys[0].keycode;
  g_free(keys);

  // The event carries only type, keycode, keyval and state, no levels, so both checks depend on
  // VirtualKeyFromEvent reading the levels for that keycode from the keymap.
  GdkEventKey event = {};
  event.type = GDK_KEY_PRESS;
  event.hardware_keycode = static_cast<guint16>(keycode);
  event.keyval = GDK_KEY_a;
  EXPECT_EQ(65, VirtualKeyFromEvent(&event));
  // With Shift pressed and 'A' delivered, the result must be the same 65 as for the plain press.
  event.keyval = GDK_KEY_A;
  event.state = GDK_SHIFT_MASK;
  EXPECT_EQ(65, VirtualKeyFromEvent(&event));
}

}  // namespace
