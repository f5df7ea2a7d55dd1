/*
 * Turns window, keyboard and gamepad events into menu choices and draws the menu on request. Most
 * raw input goes to the session's input controller, which answers with bound actions that arrive
 * in actionDown; clicks, Return and Escape bypass it. Both routes end in chooseItem, which
 * consults the confirmation before it calls the virtual selectItem, so a derived menu supplies
 * what an item does, where it lies and how it looks. Calls to activate and deactivate must be
 * paired, because one registers handlers and references the font and the other undoes both.
 */
#include "game/screens/MenuScreenState.h"

#include <utility>

#include <GL/glew.h>

#include "audio/AudioManager.h"
#include "framework/ScreenManager.h"
#include "framework/math/Matrix.h"
#include "game/screens/GameSession.h"
#include "game/screens/GameplayState.h"
#include "game/view/MusicDirector.h"
#include "graphics/GLBitmapFont.h"
#include "shell/GamepadDevice.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

// Compared with the raw key code before the input controller sees it, so these two keys work in
// menus whatever the player has bound.
constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;

}  // namespace

std::unique_ptr<MenuScreenState> MenuScreenState::create(GameSession* session) {
    return std::make_unique<MenuScreenState>(session);
}

MenuScreenState::MenuScreenState(GameSession* session) : session(session) {}

void MenuScreenState::activate() {
    backgrounded = false;
    playMenuMusic(MusicScore::forDungeon(GameplayState::DUNGEON_NAME));
    // Drops a question left over from the last visit, so the first choice after coming back asks
    // again instead of acting.
    confirmation.disarm();
    // Bound actions come from the controller's own dispatcher, window and device events from the
    // screen manager's. A handler added here needs its counterpart in deactivate, or it would
    // still be registered after the menu is left.
    session->inputController->eventDispatcher.registerForEvent<&MenuScreenState::actionDown>(
        INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
    EventDispatcher& dispatcher = screenManager()->eventDispatcher;
    dispatcher.registerForEvent<&MenuScreenState::drawEvent>(Atom::fromString("draw"), this);
    dispatcher.registerForEvent<&MenuScreenState::mouseDown>(Atom::fromString("mouse_down"), this);
    dispatcher.registerForEvent<&MenuScreenState::keyDown>(Atom::fromString("key_down"), this);
    dispatcher.registerForEvent<&MenuScreenState::keyUp>(Atom::fromString("key_up"), this);
    dispatcher.registerForEvent<&MenuScreenState::keyModifiersChanged>(
        Atom::fromString("key_modifiers_changed"), this);
    dispatcher.registerForEvent<&MenuScreenState::gamepadButtonDown>(
        Atom::fromString("gamepad_button_down"), this);
    dispatcher.registerForEvent<&MenuScreenState::gamepadButtonUp>(
        Atom::fromString("gamepad_button_up"), this);
    dispatcher.registerForEvent<&MenuScreenState::gamepadAxisMove>(
        Atom::fromString("gamepad_axis_move"), this);
    dispatcher.registerForEvent<&MenuScreenState::windowBackgrounded>(
        Atom::fromString("backgrounded"), this);
    dispatcher.registerForEvent<&MenuScreenState::windowForegrounded>(
        Atom::fromString("foregrounded"), this);
    font = session->resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json");
    // Menus draw only on request, so the first frame has to be asked for.
    Shell::redisplay();
}

void MenuScreenState::deactivate() {
    session->inputController->eventDispatcher.unregisterForEvent<&MenuScreenState::actionDown>(
        INPUT_CONTROLLER_EVENT_ACTION_DOWN, this);
    EventDispatcher& dispatcher = screenManager()->eventDispatcher;
    dispatcher.unregisterForEvent<&MenuScreenState::drawEvent>(Atom::fromString("draw"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::mouseDown>(Atom::fromString("mouse_down"),
                                                               this);
    dispatcher.unregisterForEvent<&MenuScreenState::keyDown>(Atom::fromString("key_down"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::keyUp>(Atom::fromString("key_up"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::keyModifiersChanged>(
        Atom::fromString("key_modifiers_changed"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::gamepadButtonDown>(
        Atom::fromString("gamepad_button_down"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::gamepadButtonUp>(
        Atom::fromString("gamepad_button_up"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::gamepadAxisMove>(
        Atom::fromString("gamepad_axis_move"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::windowBackgrounded>(
        Atom::fromString("backgrounded"), this);
    dispatcher.unregisterForEvent<&MenuScreenState::windowForegrounded>(
        Atom::fromString("foregrounded"), this);
    // A null font was never obtained, so there is nothing to give back. Clearing the pointer keeps
    // a repeated call from releasing the font twice.
    if (font != nullptr) {
        session->resourceManager->releaseResource("bitmapfont", "font.json");
        font = nullptr;
    }
}

// The index is not checked against itemCount on the way here: Return in a menu without items still
// passes 0. Overrides have to ignore indexes they don't know.
void MenuScreenState::selectItem(int32_t) {}

void MenuScreenState::chooseItem(int32_t index) {
    // Negative indexes such as -1 for "back" skip itemNeedsConfirmation and act at once. When the
    // answer is false the item now waits for its second choice, so the selection moves to it and a
    // redraw shows the question.
    if (!confirmation.confirm(index, index >= 0 && itemNeedsConfirmation(index))) {
        selectedIndex = index;
        AudioManager::play("menu_select");
        Shell::redisplay();
        return;
    }
    selectItem(index);
}

bool MenuScreenState::itemNeedsConfirmation(int32_t) const {
    return false;
}

int32_t MenuScreenState::backItem() const {
    return -1;
}

// Looked up at each call, so the plain text returns with the next frame once the confirmation is
// disarmed.
std::string MenuScreenState::itemLabel(int32_t index, const std::string& text) const {
    return confirmation.isArmed(index) ? ItemConfirmation::askingLabel(text) : text;
}

void MenuScreenState::moveSelection(int32_t step) {
    // With no items the modulo below would divide by zero; with one there is nowhere to go, so no
    // sound plays and a pending question stays.
    if (itemCount <= 1) {
        return;
    }
    // Moving away withdraws a pending question, so returning to the item asks afresh.
    confirmation.disarm();
    AudioManager::play("menu_select");
    // Adding itemCount makes up for C++ remainders keeping the sign: with 3 items, 0 and step -1
    // give -1, then 2, and 2 stays 2. Going down from 2 gives 3 % 3 = 0, the first item.
    selectedIndex = ((selectedIndex + step) % itemCount + itemCount) % itemCount;
    Shell::redisplay();
}

void MenuScreenState::beginDrawing() {
    glClear(GL_COLOR_BUFFER_BIT);
    // One unit is equally long on both axes, so text keeps its shape: a 1600 by 900 window spans
    // about -1.78 to 1.78 across.
    float aspect = static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
    Matrix projection;
    projection.applyOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void MenuScreenState::draw() {
    beginDrawing();
}

int32_t MenuScreenState::itemAtHeight(float) const {
    return NO_ITEM;
}

bool MenuScreenState::mouseDown(Atom, void* eventData) {
    const auto* mouse = static_cast<const MouseEventData*>(eventData);
    if (mouse->button != 0) {
        return true;
    }
    float height = static_cast<float>(g_windowHeight);
    // Mouse y counts down from the top, menu heights go up from -1 to 1. In a window 600 high, y =
    // 150 gives 450 / 600 * 2 - 1 = 0.5.
    int32_t item = itemAtHeight((height - mouse->y) / height * 2.0f - 1.0f);
    if (item != NO_ITEM) {
        // The selection follows the click only when the item asks for confirmation, since
        // chooseItem then sets it.
        chooseItem(item);
    }
    return true;
}

void MenuScreenState::transition(const char* name, std::any outcome) {
    screenManager()->transition(name, std::move(outcome));
}

bool MenuScreenState::drawEvent(Atom, void*) {
    // After a win the victory piece plays out first; switched back on, the music starts again.
    playMenuMusic(MusicScore::forDungeon(GameplayState::DUNGEON_NAME));
    AudioManager::singleThreadStreamMusic();
    draw();
    return true;
}

bool MenuScreenState::actionDown(Atom, void* eventData) {
    Atom action = *static_cast<const Atom*>(eventData);
    if (action == Atom::fromString("up")) {
        moveSelection(-1);
    } else if (action == Atom::fromString("down")) {
        moveSelection(1);
    } else if (action == Atom::fromString("attack") || action == Atom::fromString("pause")) {
        chooseItem(selectedIndex);
    } else if (action == Atom::fromString("special")) {
        // A menu whose back item is a real item that needs confirmation gets its question here
        // too, as chooseItem is not bypassed.
        chooseItem(backItem());
    }
    return true;
}

bool MenuScreenState::keyDown(Atom, void* eventData) {
    const auto* key = static_cast<const KeyEventData*>(eventData);
    if ((key->keyCode == KEY_RETURN || key->keyCode == KEY_ESCAPE) && key->isRepeat) {
        // A held key chooses once: its repeats must not confirm what its press asked about.
        return true;
    }
    // Return and Escape are not passed on, so a Return that is also bound to "attack" chooses
    // once, not twice.
    if (key->keyCode == KEY_RETURN) {
        chooseItem(selectedIndex);
        return true;
    }
    if (key->keyCode == KEY_ESCAPE) {
        chooseItem(backItem());
        return true;
    }
    return session->inputController->keyDown(key->keyCode);
}

// Releases are not filtered: those of Return and Escape reach the controller although their
// presses did not.
bool MenuScreenState::keyUp(Atom, void* eventData) {
    return session->inputController->keyUp(static_cast<const KeyEventData*>(eventData)->keyCode);
}

bool MenuScreenState::keyModifiersChanged(Atom, void* eventData) {
    session->inputController->keyModifiersChanged(
        static_cast<const KeyEventData*>(eventData)->modifiers);
    return true;
}

bool MenuScreenState::gamepadButtonDown(Atom, void* eventData) {
    const auto* button = static_cast<const GamepadButtonEventData*>(eventData);
    // The pad is named by vendor and product, so two pads of the same model look alike to the
    // controller.
    return session->inputController->gamepadButtonDown(button->device->vendorID,
                                                       button->device->productID, button->buttonID);
}

bool MenuScreenState::gamepadButtonUp(Atom, void* eventData) {
    const auto* button = static_cast<const GamepadButtonEventData*>(eventData);
    return session->inputController->gamepadButtonUp(button->device->vendorID,
                                                     button->device->productID, button->buttonID);
}

bool MenuScreenState::gamepadAxisMove(Atom, void* eventData) {
    const auto* axis = static_cast<const GamepadAxisEventData*>(eventData);
    // The previous value goes along with the new one, giving the controller both ends of the
    // movement.
    return session->inputController->gamepadAxisMoved(axis->device->vendorID,
                                                      axis->device->productID, axis->axisID,
                                                      axis->value, axis->lastValue);
}

bool MenuScreenState::windowBackgrounded(Atom, void*) {
    // Only noted here: drawing and input handling in this class don't depend on it.
    backgrounded = true;
    return true;
}

bool MenuScreenState::windowForegrounded(Atom, void*) {
    backgrounded = false;
    // Nothing in the menu has changed, so without this request no new frame would be drawn on
    // return.
    Shell::redisplay();
    return true;
}
