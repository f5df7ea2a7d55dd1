#include "game/screens/InstructionsState.h"

#include <algorithm>
#include <array>

#include "audio/AudioManager.h"
#include "game/screens/ConfigureControlsState.h"
#include "game/screens/GameSession.h"
#include "game/view/MenuText.h"
#include "graphics/GLBitmapFont.h"
#include "input/InputMap.h"
#include "shell/Shell.h"

namespace {

constexpr float LINE_SIZE = 0.05f;
constexpr float FIRST_LINE_Y = 0.5f;
constexpr float LINE_STEP = 0.08f;

// The moves in the order players name their keys (W, A, S, D), with the arrow key of each.
struct Direction {
    const char* action;
    const char* word;
    // Compared with the bound key codes, so that a full set of these is called "arrow keys"
    // instead of by four names.
    uint32_t arrowKey;
};
constexpr std::array<Direction, 4> DIRECTIONS = {{
    {"up", "up", 82},
    {"left", "left", 80},
    {"down", "down", 81},
    {"right", "right", 79},
}};

// Keeps the order of the bindings, which decides the keys that moveLine() groups into one set. The
// result is empty when nothing is bound to the action.
std::vector<uint32_t> keysOf(const InputMap& map, const char* action) {
    Atom actionID = Atom::fromString(action);
    std::vector<uint32_t> keys;
    for (const InputMap::KeyboardBinding& binding : map.keyboardBindings) {
        if (binding.actionID == actionID) {
            keys.push_back(binding.keyCode);
        }
    }
    return keys;
}

// "a", "a or b", "a, b or c".
std::string joinAlternatives(const std::vector<std::string>& parts) {
    std::string text;
    for (size_t index = 0; index < parts.size(); index++) {
        if (index > 0) {
            text += index + 1 == parts.size() ? " or " : ", ";
        }
        text += parts[index];
    }
    return text;
}

// The keys that move: the n-th key of each direction together make a set ("arrow keys", or
// "W, A, S, D"); keys beyond a full set are named with their direction.
InstructionsState::Line moveLine(const InputMap& map) {
    std::array<std::vector<uint32_t>, DIRECTIONS.size()> keys;
    // Ends as the smallest number of keys that a direction has. With two keys each for up, left
    // and down but one for right it is 1, and the second keys of the other three become extras. A
    // direction without a key makes it 0, so the remaining keys are named singly.
    size_t sets = SIZE_MAX;
    for (size_t index = 0; index < DIRECTIONS.size(); index++) {
        keys[index] = keysOf(map, DIRECTIONS[index].action);
        sets = std::min(sets, keys[index].size());
    }
    std::vector<std::string> parts;
    for (size_t set = 0; set < sets; set++) {
        bool arrows = true;
        std::string names;
        for (size_t index = 0; index < DIRECTIONS.size(); index++) {
            // One key out of place spells out the whole set, even when all four arrows are bound
            // but at different positions in their lists.
            arrows = arrows && keys[index][set] == DIRECTIONS[index].arrowKey;
            names += std::string(index > 0 ? ", " : "") +
                     ConfigureControlsState::keyName(keys[index][set]);
        }
        parts.push_back(arrows ? "arrow keys" : names);
    }
    std::vector<std::string> missing;
    for (size_t index = 0; index < DIRECTIONS.size(); index++) {
        for (size_t extra = sets; extra < keys[index].size(); extra++) {
            parts.push_back(std::string(ConfigureControlsState::keyName(keys[index][extra])) +
                            " (" + DIRECTIONS[index].word + ")");
        }
        if (keys[index].empty()) {
            missing.emplace_back(DIRECTIONS[index].word);
        }
    }
    // A set names its keys with commas, so the alternatives are told apart by "or" alone.
    std::string text = "Move";
    for (size_t index = 0; index < parts.size(); index++) {
        text += (index == 0 ? " with " : " or ") + parts[index];
    }
    if (missing.empty()) {
        return {text, MenuText::WHITE};
    }
    // With no keys at all this reads "Move: no key for up, left, down or right"; otherwise the
    // warning follows the keys that do work, after a semicolon.
    return {text + (parts.empty() ? ": " : "; ") + "no key for " + joinAlternatives(missing),
            MenuText::WARNING_RED};
}

// "<what> with <the keys of action>", or a warning that no key does it.
InstructionsState::Line actionLine(const InputMap& map, const char* action, const char* what) {
    std::vector<std::string> names;
    for (uint32_t key : keysOf(map, action)) {
        names.emplace_back(ConfigureControlsState::keyName(key));
    }
    if (names.empty()) {
        return {std::string(what) + ": no key bound", MenuText::WARNING_RED};
    }
    return {std::string(what) + " with " + joinAlternatives(names), MenuText::WHITE};
}

}  // namespace

std::unique_ptr<InstructionsState> InstructionsState::create(GameSession* session) {
    return std::make_unique<InstructionsState>(session);
}

InstructionsState::InstructionsState(GameSession* session) : MenuScreenState(session) {
    itemCount = 1;
}

std::vector<InstructionsState::Line> InstructionsState::lines() const {
    const InputMap& map = *session->inputMap;
    // Escape pauses whatever is bound.
    Line pause = actionLine(map, "pause", "Pause");
    pause.text = pause.color.g == MenuText::WHITE.g
                     ? pause.text + " or Escape"
                     : std::string("Pause with Escape (no key bound to pause)");
    return {
        moveLine(map),
        actionLine(map, "attack", "Attack"),
        actionLine(map, "special", "Use special ability"),
        {"Ranger: lock the aim and strafe. Spy: sneak in stealth, then stab hard", MenuText::WHITE},
        {"Duelist: block blows from the front, then riposte", MenuText::WHITE},
        pause,
        {"Enemies walk their rounds until they see you ahead of them, then chase", MenuText::WHITE},
        {"Walls and doors hide you; lost, they search where you were, then go back",
         MenuText::WHITE},
        {"Some enemies carry a key: defeat them to take it", MenuText::WHITE},
        {"A key opens the crystal door of its colour", MenuText::WHITE},
        {"A rank-up gem raises your rank: more health and stronger blows", MenuText::WHITE},
        {"Apples heal you; the bigger the apple, the more", MenuText::WHITE},
        {"Continue on the title screen goes back to a game you left", MenuText::WHITE},
        {"Get to the end of the dungeon to win", MenuText::WHITE},
    };
}

void InstructionsState::selectItem(int32_t index) {
    bool beforeGame = session->launch.instructionsBeforeGame;
    // On the way into a game, Escape goes back to the class choice: the page shows again next
    // time.
    if (index == -1 && beforeGame) {
        AudioManager::play("menu_back");
        transition("choose_class");
        return;
    }
    if (index == 0 || (index == -1 && !beforeGame)) {
        if (!beforeGame) {
            AudioManager::play("menu_back");
        }
        session->setBooleanPreference(Settings::SEEN_INSTRUCTIONS, true);
        session->savePreferences();
        transition(beforeGame ? "start_game" : "back");
    }
}

void InstructionsState::draw() {
    beginDrawing();
    MenuText::drawCentered(font, "INSTRUCTIONS", 0.125f, 0.6875f, MenuText::WHITE);
    // A long list of keys is drawn smaller rather than cut off by the window's sides.
    float maxWidth = 1.9f * static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    float y = FIRST_LINE_Y;
    for (const Line& line : lines()) {
        float size = LINE_SIZE;
        if (font != nullptr) {
            size = std::min(size, maxWidth / std::max(font->measureString(line.text), 1.0f));
        }
        MenuText::drawCentered(font, line.text, size, y, line.color);
        y -= LINE_STEP;
    }
    MenuText::drawCentered(font, session->launch.instructionsBeforeGame ? "Play" : "Back", 0.125f,
                           -0.8125f, MenuText::ORANGE);
}

// The whole strip at the bottom of the window counts as the button, across its full width.
int32_t InstructionsState::itemAtHeight(float y) const {
    return y <= -0.625f ? 0 : NO_ITEM;
}
