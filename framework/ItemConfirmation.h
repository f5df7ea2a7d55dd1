#pragma once

#include <cstdint>
#include <string>

// The guard of menu items that lose something (quitting, ending a game, dropping the player's
// bindings): such an item acts only when it is chosen twice in a row. The first choice arms it,
// and the menu shows it asking (askingLabel); choosing it again acts, while moving the selection,
// choosing another item or leaving the menu disarms it.
class ItemConfirmation {
  public:
    static constexpr int32_t NONE = INT32_MIN;

    // Whether `item` acts now: it needs no confirmation, or it is armed already (which this
    // disarms). Otherwise arms it and returns false.
    bool confirm(int32_t item, bool needsConfirmation) {
        if (!needsConfirmation || armed_ == item) {
            armed_ = NONE;
            return true;
        }
        armed_ = item;
        return false;
    }
    void disarm() { armed_ = NONE; }
    bool isArmed(int32_t item) const { return armed_ == item; }
    bool anyArmed() const { return armed_ != NONE; }

    // What an armed item says instead of its text: "Quit" becomes "Quit? Press again".
    static std::string askingLabel(const std::string& text) { return text + "? Press again"; }

  private:
    int32_t armed_ = NONE;
};
