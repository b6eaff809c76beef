// Key events as the key settings know them: one 16-bit code per physical key,
// in the Windows virtual-key numbering, whatever Shift, Ctrl or Alt are held.
// The stored key settings and their defaults use these numbers, so a key
// learned once keeps working across sessions and keyboard states.
#pragma once
#include <cstdint>

typedef struct _GdkEventKey GdkEventKey;

namespace platform {

// The translation itself, free of any display so that it can be checked for
// any layout: the event's keyval, the keysyms of levels 0 and 1 (group 0) of
// its hardware keycode (0 when the keymap has none), and that keycode.
uint16_t VirtualKeyFromKeysyms(unsigned keyval, unsigned level0, unsigned level1,
                               uint16_t hardwareKeycode);

// The code of a real key event, its levels read from the default keymap.
uint16_t VirtualKeyFromEvent(const GdkEventKey* event);

}  // namespace platform
