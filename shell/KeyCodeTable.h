#pragma once

#include <cstdint>

// Translation of X key codes (Linux input key code + 8) into USB HID keyboard usage IDs, and of
// X modifier state into the shell's modifier bits.

// The usage ID of an X key code; 0 for keys the game does not know.
unsigned keyCodeForXKeyCode(unsigned xKeyCode);

// The modifier bits of an X event state (ShiftMask, ControlMask, LockMask, Mod1Mask).
uint32_t modifiersForXState(unsigned state);

// The modifier bit a modifier key stands for (Caps Lock, both Controls, Shifts and Alts); 0 for
// every other key.
uint32_t modifierBitForKey(unsigned keyCode);
