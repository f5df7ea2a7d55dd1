#pragma once

#include <string_view>

// How the creatures and rooms are drawn: as painted figures in rooms with things in them (the
// default), or in the classic look of flat discs with a pointer on bare tiles.
enum class ViewLook { FIGURES, CLASSIC };

namespace ViewLooks {

// The values of the preference that holds the look (Settings::LOOK).
inline constexpr const char* FIGURES_NAME = "figures";
inline constexpr const char* CLASSIC_NAME = "classic";

inline const char* name(ViewLook look) {
    return look == ViewLook::CLASSIC ? CLASSIC_NAME : FIGURES_NAME;
}
// Any value but "classic" (a missing or unknown one too) is the default look.
inline ViewLook fromName(std::string_view name) {
    return name == CLASSIC_NAME ? ViewLook::CLASSIC : ViewLook::FIGURES;
}

}  // namespace ViewLooks
