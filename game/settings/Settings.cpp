#include "game/settings/Settings.h"

namespace Settings {

const char* smoothingName(Smoothing smoothing) {
    switch (smoothing) {
        case Smoothing::ON:
            return "on";
        case Smoothing::OFF:
            return "off";
        case Smoothing::AUTO:
            break;
    }
    return "auto";
}

bool wantsMultisampling(Smoothing smoothing, std::optional<bool> rendererAccelerated) {
    switch (smoothing) {
        case Smoothing::ON:
            return true;
        case Smoothing::OFF:
            return false;
        case Smoothing::AUTO:
            break;
    }
    // A software renderer spends far more on a multisampled picture than the game on its frame.
    return rendererAccelerated.value_or(true);
}

}  // namespace Settings
