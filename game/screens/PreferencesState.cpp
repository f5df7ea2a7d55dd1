#include "game/screens/PreferencesState.h"

#include <cstdio>

#include "audio/AudioManager.h"
#include "game/screens/GameSession.h"
#include "game/screens/MenuText.h"
#include "shell/Shell.h"

namespace {

enum : int32_t {
    ITEM_FULLSCREEN,
    ITEM_SOUND,
    ITEM_MUSIC,
    ITEM_CONFIGURE_CONTROLS,
    ITEM_TIMER,
    ITEM_GHOST,
    ITEM_DONE,
    ITEM_COUNT
};

constexpr float ITEM_HEIGHTS[ITEM_COUNT] = {0.4375f, 0.1875f,  -0.0625f, -0.3125f,
                                            -0.5f,   -0.6875f, -0.8125f};
// The run's timer and the best run's ghost are smaller, between the controls and "Done".
constexpr float ITEM_SIZES[ITEM_COUNT] = {0.125f,   0.125f,   0.125f, 0.125f,
                                          0.09375f, 0.09375f, 0.125f};

}  // namespace

std::unique_ptr<PreferencesState> PreferencesState::create(GameSession* session) {
    return std::make_unique<PreferencesState>(session);
}

PreferencesState::PreferencesState(GameSession* session) : MenuScreenState(session) {
    itemCount = ITEM_COUNT;
}

void PreferencesState::selectItem(int32_t index) {
    switch (index) {
        case ITEM_FULLSCREEN: {
            AudioManager::play("menu_ok");
            bool fullscreen = !session->preferenceIsTrue("fullscreen");
            session->setBooleanPreference("fullscreen", fullscreen);
            if (fullscreen) {
                Shell::enterFullScreen(Shell::getDisplayIndexFromWindow());
            } else {
                Shell::exitFullScreen();
            }
            session->savePreferences();
            Shell::redisplay();
            break;
        }
        case ITEM_SOUND:
        case ITEM_MUSIC:
        case ITEM_TIMER:
        case ITEM_GHOST: {
            // The click sounds before the toggle, so switching sound off is heard too.
            AudioManager::play("menu_ok");
            const char* name = index == ITEM_SOUND   ? "play_sound"
                               : index == ITEM_MUSIC ? "play_music"
                               : index == ITEM_TIMER ? "show_timer"
                                                     : "show_ghost";
            session->setBooleanPreference(name, !session->preferenceIsTrue(name));
            session->savePreferences();
            Shell::redisplay();
            break;
        }
        case ITEM_CONFIGURE_CONTROLS:
            AudioManager::play("menu_ok");
            transition("configure_controls");
            break;
        case ITEM_DONE:
        case -1:
            AudioManager::play("menu_back");
            selectedIndex = 0;
            transition("done");
            break;
        default:
            break;
    }
}

void PreferencesState::draw() {
    beginDrawing();
    auto onOff = [this](const char* name) {
        return session->preferenceIsTrue(name) ? "ON" : "OFF";
    };
    char texts[5][24];
    std::snprintf(texts[0], sizeof(texts[0]), "Fullscreen: %s", onOff("fullscreen"));
    std::snprintf(texts[1], sizeof(texts[1]), "Sound: %s", onOff("play_sound"));
    std::snprintf(texts[2], sizeof(texts[2]), "Music: %s", onOff("play_music"));
    std::snprintf(texts[3], sizeof(texts[3]), "Run timer: %s", onOff("show_timer"));
    std::snprintf(texts[4], sizeof(texts[4]), "Best run's ghost: %s", onOff("show_ghost"));
    const char* items[ITEM_COUNT] = {texts[0], texts[1], texts[2], "Configure controls",
                                     texts[3], texts[4], "Done"};
    for (int32_t index = 0; index < ITEM_COUNT; index++) {
        MenuText::drawCentered(font, items[index], ITEM_SIZES[index], ITEM_HEIGHTS[index],
                               index == selectedIndex ? MenuText::ORANGE : MenuText::WHITE);
    }
}

int32_t PreferencesState::itemAtHeight(float y) const {
    constexpr float BAND_TOPS[] = {0.375f, 0.125f, -0.125f, -0.375f, -0.5625f, -0.71875f};
    for (int32_t index = 0; index < ITEM_DONE; index++) {
        if (y > BAND_TOPS[index]) {
            return index;
        }
    }
    return ITEM_DONE;
}
