#include "shell/KeyCodeTable.h"

#include <X11/X.h>

#include <array>

#include "shell/Shell.h"

namespace {

constexpr unsigned FIRST_X_KEY_CODE = 9;

// Indexed by X key code - 9, for X key codes 9 to 135.
constexpr std::array<uint8_t, 127> KEY_CODES = {
    41,                                        // 9 Escape
    30,  31,  32, 33, 34, 35, 36, 37, 38, 39,  // 10-19 1 to 0
    45,  46,                                   // 20, 21 minus, equal
    42,  43,                                   // 22, 23 Backspace, Tab
    20,  26,  8,  21, 23, 28, 24, 12, 18, 19,  // 24-33 Q to P
    47,  48,                                   // 34, 35 brackets
    40,                                        // 36 Return
    224,                                       // 37 left Control
    4,   22,  7,  9,  10, 11, 13, 14, 15,      // 38-46 A to L
    51,  52,  53,                              // 47-49 semicolon, apostrophe, grave
    225,                                       // 50 left Shift
    49,                                        // 51 backslash
    29,  27,  6,  25, 5,  17, 16,              // 52-58 Z to M
    54,  55,  56,                              // 59-61 comma, period, slash
    229,                                       // 62 right Shift
    85,                                        // 63 keypad *
    226,                                       // 64 left Alt
    44,                                        // 65 space
    57,                                        // 66 Caps Lock
    58,  59,  60, 61, 62, 63, 64, 65, 66, 67,  // 67-76 F1 to F10
    83,  71,                                   // 77, 78 Num Lock, Scroll Lock
    95,  96,  97,                              // 79-81 keypad 7, 8, 9
    86,                                        // 82 keypad -
    92,  93,  94,                              // 83-85 keypad 4, 5, 6
    87,                                        // 86 keypad +
    89,  90,  91,                              // 87-89 keypad 1, 2, 3
    98,  99,                                   // 90, 91 keypad 0, keypad .
    0,   0,   0,                               // 92-94
    68,  69,                                   // 95, 96 F11, F12
    0,   0,   0,  0,  0,  0,  0,               // 97-103
    88,                                        // 104 keypad Enter
    228,                                       // 105 right Control
    84,                                        // 106 keypad /
    70,                                        // 107 Print
    230,                                       // 108 right Alt
    0,                                         // 109
    74,  82,  75,                              // 110-112 Home, Up, Page Up
    80,  79,                                   // 113, 114 Left, Right
    77,  81,  78,                              // 115-117 End, Down, Page Down
    73,  76,                                   // 118, 119 Insert, Delete
    0,   0,   0,  0,  0,                       // 120-124
    103,                                       // 125 keypad =
    0,                                         // 126
    72,                                        // 127 Pause
    0,   0,   0,  0,  0,                       // 128-132
    227, 231,                                  // 133, 134 left and right Super
    118,                                       // 135 Menu
};

}  // namespace

unsigned keyCodeForXKeyCode(unsigned xKeyCode) {
    if (xKeyCode < FIRST_X_KEY_CODE || xKeyCode - FIRST_X_KEY_CODE >= KEY_CODES.size()) {
        return 0;
    }
    return KEY_CODES[xKeyCode - FIRST_X_KEY_CODE];
}

uint32_t modifiersForXState(unsigned state) {
    uint32_t modifiers = 0;
    if (state & ShiftMask) {
        modifiers |= MODIFIER_SHIFT_BIT;
    }
    if (state & ControlMask) {
        modifiers |= MODIFIER_CONTROL_BIT;
    }
    if (state & LockMask) {
        modifiers |= MODIFIER_CAPS_LOCK_BIT;
    }
    if (state & Mod1Mask) {
        modifiers |= MODIFIER_ALT_BIT;
    }
    return modifiers;
}

uint32_t modifierBitForKey(unsigned keyCode) {
    switch (keyCode) {
        case 57:
            return MODIFIER_CAPS_LOCK_BIT;
        case 224:
        case 228:
            return MODIFIER_CONTROL_BIT;
        case 225:
        case 229:
            return MODIFIER_SHIFT_BIT;
        case 226:
        case 230:
            return MODIFIER_ALT_BIT;
        default:
            return 0;
    }
}
