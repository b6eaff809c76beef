#include "platform/keys.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

namespace platform {
namespace {

// Keys that carry the same meaning on every layout. The keypad is matched on
// the keyval as delivered, which already tells whether Num Lock was on, so
// that a keypad key acting as an arrow or Delete gives the code of that key.
uint16_t NamedKey(unsigned keysym) {
  switch (keysym) {
    case GDK_KEY_BackSpace: return 8;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return 9;  // Shift+Tab
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return 13;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return 16;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return 17;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:  // Alt pressed with Shift held
    case GDK_KEY_Meta_R: return 18;
    case GDK_KEY_Escape: return 27;
    case GDK_KEY_space: return 32;
    case GDK_KEY_Prior:
    case GDK_KEY_KP_Prior: return 33;
    case GDK_KEY_Next:
    case GDK_KEY_KP_Next: return 34;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return 35;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return 36;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return 37;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return 38;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return 39;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return 40;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return 45;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return 46;
    // Keypad 5 without Num Lock acts as no other key; Windows calls it Clear.
    case GDK_KEY_KP_Begin: return 12;
    case GDK_KEY_KP_Multiply: return 106;
    case GDK_KEY_KP_Add: return 107;
    case GDK_KEY_KP_Subtract: return 109;
    case GDK_KEY_KP_Decimal:
    // Layouts with a decimal comma (German and others) label the same
    // physical key KP_Separator; it must keep the keypad-decimal code.
    case GDK_KEY_KP_Separator: return 110;
    case GDK_KEY_KP_Divide: return 111;
    case GDK_KEY_Num_Lock: return 144;
    default: break;
  }
  if (keysym >= GDK_KEY_KP_0 && keysym <= GDK_KEY_KP_9)
    return static_cast<uint16_t>(96 + (keysym - GDK_KEY_KP_0));
  if (keysym >= GDK_KEY_F1 && keysym <= GDK_KEY_F12)
    return static_cast<uint16_t>(112 + (keysym - GDK_KEY_F1));
  return 0;
}

bool IsDigit(unsigned keysym) { return keysym >= GDK_KEY_0 && keysym <= GDK_KEY_9; }

// Letters, digits and the punctuation keys of the US layout, read from the
// unshifted level so that Shift and Caps Lock change nothing.
uint16_t CharacterKey(unsigned keysym) {
  if (keysym >= GDK_KEY_a && keysym <= GDK_KEY_z)
    return static_cast<uint16_t>('A' + (keysym - GDK_KEY_a));
  if (keysym >= GDK_KEY_A && keysym <= GDK_KEY_Z)
    return static_cast<uint16_t>(keysym);
  if (IsDigit(keysym)) return static_cast<uint16_t>(keysym);
  switch (keysym) {
    case GDK_KEY_semicolon: return 186;
    case GDK_KEY_equal: return 187;
    case GDK_KEY_comma: return 188;
    case GDK_KEY_minus: return 189;
    case GDK_KEY_period: return 190;
    case GDK_KEY_slash: return 191;
    case GDK_KEY_grave: return 192;
    case GDK_KEY_bracketleft: return 219;
    case GDK_KEY_backslash: return 220;
    case GDK_KEY_bracketright: return 221;
    case GDK_KEY_apostrophe: return 222;
    case GDK_KEY_less: return 226;  // the extra key of ISO keyboards
    default: return 0;
  }
}

}  // namespace

uint16_t VirtualKeyFromKeysyms(unsigned keyval, unsigned level0, unsigned level1,
                               uint16_t hardwareKeycode) {
  if (uint16_t code = NamedKey(keyval)) return code;
  // Ctrl+Alt or a layout's extra levels can turn a named key into another
  // keysym (F1 into Switch_VT_1, space into nobreakspace): the key is
  // still the same one.
  if (uint16_t code = NamedKey(level0)) return code;
  if (uint16_t code = CharacterKey(level0)) return code;
  // Layouts such as AZERTY put the digits on the shifted level of the top
  // row; the default key settings expect the digit codes for those keys.
  if (IsDigit(level1)) return static_cast<uint16_t>(level1);
  // X keycodes lie between 8 and 255, so these codes stay apart from every
  // code above and from each other.
  return static_cast<uint16_t>(256 + hardwareKeycode);
}

uint16_t VirtualKeyFromEvent(const GdkEventKey* event) {
  unsigned level0 = 0, level1 = 0;
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keycode(gdk_keymap_get_default(), event->hardware_keycode,
                                         &keys, &keyvals, &count)) {
    for (gint i = 0; i < count; ++i) {
      if (keys[i].group != 0) continue;
      if (keys[i].level == 0 && level0 == 0) level0 = keyvals[i];
      if (keys[i].level == 1 && level1 == 0) level1 = keyvals[i];
    }
    g_free(keys);
    g_free(keyvals);
  }
  return VirtualKeyFromKeysyms(event->keyval, level0, level1, event->hardware_keycode);
}

}  // namespace platform
