/*
 * Shows a list of settings and changes them through the shared session. The table OPTIONS drives
 * it all: drawing, hit testing and input work on positions in it. Activation in selectItem and the
 * left and right actions in actionDown both end in change, once with wrapping and once without. A
 * change is stored in the session, saved and redrawn, and itemText reads the value back from the
 * session.
 */
#include "game/screens/PreferencesState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/AudioManager.h"
#include "game/view/MenuText.h"
#include "shell/Shell.h"

namespace {

using Kind = PreferencesState::OptionKind;

// Reads the preference back from the session, so it must run after the new value is stored, as
// change does.
void applyFullscreen(GameSession& session) {
    if (session.preferenceIsTrue(Settings::FULLSCREEN)) {
        Shell::enterFullScreen(Shell::getDisplayIndexFromWindow());
    } else {
        Shell::exitFullScreen();
    }
}

// doneIndex takes the last entry for "Done", so new options go before it. A SWITCH needs
// preference, a LEVEL needs level and a SCREEN needs transition: those pointers are used without a
// null check, while apply may stay null.
const std::vector<PreferencesState::Option> OPTIONS = {
    {Kind::SWITCH, "Fullscreen", Settings::FULLSCREEN.name, nullptr, nullptr, &applyFullscreen},
    {Kind::SWITCH, "Sound", Settings::PLAY_SOUND.name},
    {Kind::LEVEL, "Sound volume", nullptr, &Settings::SOUND_VOLUME},
    {Kind::SWITCH, "Music", Settings::PLAY_MUSIC.name},
    {Kind::LEVEL, "Music volume", nullptr, &Settings::MUSIC_VOLUME},
    {Kind::SMOOTHING, "Smoothing"},
    {Kind::LOOK, "Look"},
    {Kind::LEVEL, "Game speed", nullptr, &Settings::GAME_SPEED},
    {Kind::SWITCH, "Run timer", Settings::SHOW_TIMER.name},
    {Kind::SWITCH, "Best run's ghost", Settings::SHOW_GHOST.name},
    {Kind::SCREEN, "Configure controls", nullptr, nullptr, "configure_controls"},
    {Kind::DONE, "Done"},
};

const Settings::Smoothing SMOOTHING_ORDER[] = {Settings::Smoothing::AUTO, Settings::Smoothing::ON,
                                               Settings::Smoothing::OFF};

// The list runs from here down to just above "Done", which sits where it does on every menu.
constexpr float LIST_TOP = 0.5f;
constexpr float LIST_BOTTOM = -0.5f;
constexpr float DONE_Y = -0.8125f;
constexpr float DONE_SIZE = 0.125f;
// The note's text spans -0.65625 to -0.59375: below the last option's baseline at -0.5 and above
// the top of "Done" at -0.8125 + 0.125 = -0.6875.
constexpr float NOTE_Y = -0.65625f;
constexpr float NOTE_SIZE = 0.0625f;

int32_t doneIndex() {
    return static_cast<int32_t>(OPTIONS.size()) - 1;
}

// The spacing of the lines above "Done".
float spacing() {
    // The table's 12 entries leave 11 lines and 10 gaps over a height of 1.0, so the spacing is
    // 0.1. A single line has no gap, and the check avoids dividing by zero.
    const int32_t lines = doneIndex();
    return lines > 1 ? (LIST_TOP - LIST_BOTTOM) / static_cast<float>(lines - 1) : 0.0f;
}

}  // namespace

std::unique_ptr<PreferencesState> PreferencesState::create(GameSession* session) {
    return std::make_unique<PreferencesState>(session);
}

PreferencesState::PreferencesState(GameSession* session)
    : MenuScreenState(session), smoothingAtStart_(session->smoothing()) {
    itemCount = static_cast<int32_t>(OPTIONS.size());
}

const std::vector<PreferencesState::Option>& PreferencesState::options() {
    return OPTIONS;
}

void PreferencesState::activate() {
    MenuScreenState::activate();
    session->inputController->eventDispatcher.registerForEvent<&PreferencesState::actionDown>(
        INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
}

void PreferencesState::deactivate() {
    // Undoes activate in reverse order. Left registered, the handler would still be called for a
    // page that is no longer active.
    session->inputController->eventDispatcher.unregisterForEvent<&PreferencesState::actionDown>(
        INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
    MenuScreenState::deactivate();
}

// The event data points to the action's Atom. Actions other than left and right change nothing
// here, but the result is true for them too.
bool PreferencesState::actionDown(Atom, void* eventData) {
    const Atom action = *static_cast<const Atom*>(eventData);
    if (action == Atom::fromString("left") || action == Atom::fromString("right")) {
        change(selectedIndex, action == Atom::fromString("right") ? 1 : -1, false);
    }
    return true;
}

void PreferencesState::selectItem(int32_t index) {
    // -1 has to be tested before the range check below, which would drop it.
    if (index == -1 || index == doneIndex()) {
        AudioManager::play("menu_back");
        selectedIndex = 0;
        transition("done");
        return;
    }
    if (index < 0 || index >= itemCount) {
        return;
    }
    const Option& option = OPTIONS[static_cast<size_t>(index)];
    if (option.kind == Kind::SCREEN) {
        AudioManager::play("menu_ok");
        transition(option.transition);
        return;
    }
    change(index, 1, true);
}

// Paths that leave the value as it is return early, without click, save or redraw. "Done" and
// positions out of range are refused first, so left and right do nothing there.
void PreferencesState::change(int32_t index, int32_t direction, bool wrap) {
    if (index < 0 || index >= doneIndex()) {
        return;
    }
    const Option& option = OPTIONS[static_cast<size_t>(index)];
    switch (option.kind) {
        case Kind::SWITCH: {
            // Wrapping flips the switch whatever the direction. Otherwise right asks for on and
            // left for off, so right on a switch already on stops at the next check.
            const bool on = wrap ? !session->preferenceIsTrue(option.preference) : direction > 0;
            if (on == session->preferenceIsTrue(option.preference)) {
                return;
            }
            // The click sounds before the change, so switching the sound off is heard.
            AudioManager::play("menu_ok");
            session->setBooleanPreference(option.preference, on);
            if (option.apply != nullptr) {
                option.apply(*session);
            }
            break;
        }
        case Kind::LEVEL: {
            const LevelPreference& level = *option.level;
            // With a maximum of 100 and a step of 10, going up from 100 gives 110: right stops
            // there, while activation jumps to the minimum. Without wrapping, a step past a limit
            // is dropped whole, not shortened to land on it.
            int32_t value = session->level(level) + direction * level.step;
            if (value > level.maximum || value < level.minimum) {
                if (!wrap) {
                    return;
                }
                value = value > level.maximum ? level.minimum : level.maximum;
            }
            session->setLevel(level, value);
            // Heard at the new level.
            AudioManager::play("menu_ok");
            break;
        }
        case Kind::SMOOTHING: {
            constexpr int32_t count = std::size(SMOOTHING_ORDER);
            const int32_t at =
                static_cast<int32_t>(std::find(std::begin(SMOOTHING_ORDER),
                                               std::end(SMOOTHING_ORDER), session->smoothing()) -
                                     std::begin(SMOOTHING_ORDER));
            int32_t next = at + direction;
            if (next < 0 || next >= count) {
                if (!wrap) {
                    return;
                }
                // From OFF at position 2 a step up gives 3, and (3 + 3) % 3 = 0 is AUTO. Adding
                // count first keeps -1 from leaving a negative remainder: it becomes 2.
                next = (next + count) % count;
            }
            AudioManager::play("menu_ok");
            session->setSmoothing(SMOOTHING_ORDER[next]);
            break;
        }
        case Kind::LOOK: {
            // Two looks: any step that stays on the list goes to the other one.
            const ViewLook next =
                session->look() == ViewLook::FIGURES ? ViewLook::CLASSIC : ViewLook::FIGURES;
            // The order is FIGURES, then CLASSIC: right counts only when it leads to CLASSIC, left
            // only when it leads to FIGURES.
            if (!wrap && (direction > 0) != (next == ViewLook::CLASSIC)) {
                return;
            }
            AudioManager::play("menu_ok");
            session->setLook(next);
            break;
        }
        case Kind::SCREEN:
        case Kind::DONE:
            return;
    }
    session->savePreferences();
    Shell::redisplay();
}

std::string PreferencesState::itemText(int32_t index) const {
    if (index < 0 || index >= itemCount) {
        return "";
    }
    const Option& option = OPTIONS[static_cast<size_t>(index)];
    const std::string label = option.label;
    switch (option.kind) {
        case Kind::SWITCH:
            // Sound and music cannot be heard without an output, whatever the switch says.
            if (AudioManager::outputUnavailable() &&
                (std::strcmp(option.preference, "play_sound") == 0 ||
                 std::strcmp(option.preference, "play_music") == 0)) {
                return label + ": unavailable";
            }
            return label + ": " + (session->preferenceIsTrue(option.preference) ? "ON" : "OFF");
        case Kind::LEVEL:
            return label + ": " + std::to_string(session->level(*option.level)) + "%";
        case Kind::SMOOTHING: {
            const Settings::Smoothing smoothing = session->smoothing();
            if (smoothing != Settings::Smoothing::AUTO) {
                return label + ": " + (smoothing == Settings::Smoothing::ON ? "ON" : "OFF");
            }
            // What auto chose for this machine, while it is what the window was made with.
            if (smoothingAtStart_ == Settings::Smoothing::AUTO) {
                return label + ": AUTO (" + (Shell::windowIsMultisampled() ? "on" : "off") + ")";
            }
            // The window was made under ON or OFF here, so its state does not tell what auto would
            // choose.
            return label + ": AUTO";
        }
        case Kind::LOOK:
            return label + ": " + ViewLooks::name(session->look());
        case Kind::SCREEN:
        case Kind::DONE:
            break;
    }
    return label;
}

std::string PreferencesState::noteText() const {
    // Compares values rather than remembering that a change was made, so going back to the
    // starting choice clears the note.
    if (session->smoothing() == smoothingAtStart_) {
        return "";
    }
    return "Smoothing changes take effect at the next start";
}

float PreferencesState::itemSize() const {
    // At a spacing of 0.1 the size is 0.075. More options shrink the text instead of running into
    // "Done".
    return std::min(0.09375f, spacing() * 0.75f);
}

float PreferencesState::itemHeight(int32_t index) const {
    if (index >= doneIndex()) {
        return DONE_Y;
    }
    return LIST_TOP - spacing() * static_cast<float>(index);
}

void PreferencesState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, TITLE, 0.125f, TITLE_Y, MenuText::WHITE);
    for (int32_t index = 0; index < itemCount; index++) {
        MenuText::drawCentered(font, itemText(index), index == doneIndex() ? DONE_SIZE : itemSize(),
                               itemHeight(index),
                               index == selectedIndex ? MenuText::ORANGE : MenuText::WHITE);
    }
    const std::string note = noteText();
    if (!note.empty()) {
        MenuText::drawCentered(font, note, NOTE_SIZE, NOTE_Y, MenuText::WHITE);
    }
}

int32_t PreferencesState::itemAtHeight(float y) const {
    // Each line's band reaches halfway to the middle of its neighbours; above the first line's
    // band is the title.
    auto middle = [this](int32_t index) {
        return itemHeight(index) + (index == doneIndex() ? DONE_SIZE : itemSize()) / 2.0f;
    };
    if (y > middle(0) + spacing() / 2.0f) {
        return NO_ITEM;
    }
    for (int32_t index = 0; index < doneIndex(); index++) {
        // "Done" lies well below the last option, whose band therefore ends half a spacing under
        // its own middle, at -0.5125, and not halfway to "Done". Anything lower, the note
        // included, selects "Done".
        const float bandBottom = index + 1 < doneIndex()
                                     ? (middle(index) + middle(index + 1)) / 2.0f
                                     : middle(index) - spacing() / 2.0f;
        if (y > bandBottom) {
            return index;
        }
    }
    return doneIndex();
}
