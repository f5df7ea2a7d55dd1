/*
 * Lets the player bind keys, gamepad buttons and gamepad axes to the game's actions. With no
 * action selected, input moves a focus or starts a binding; with one selected, the next key,
 * button, axis push or click on a gamepad strip toggles a binding in the session's InputMap. Key
 * and gamepad events are normally passed on to the session's input controller as well, whose
 * action events come back to actionDown() as navigation, and inputUsed_ keeps one press from
 * counting twice. activate() and deactivate() must register and unregister the same handlers.
 * draw() and mouseDown() share one coordinate system and must agree on where things are.
 */
#include "game/screens/ConfigureControlsState.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "audio/AudioManager.h"
#include "framework/ScreenManager.h"
#include "framework/StringUtilities.h"
#include "framework/math/Matrix.h"
#include "game/screens/GameSession.h"
#include "game/view/MenuText.h"
#include "graphics/GLBitmapFont.h"
#include "input/DefaultBindings.h"
#include "shell/Gamepad.h"
#include "shell/GamepadControlNames.h"
#include "shell/GamepadDevice.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

// The codes use the same numbering as keyName(): 40 is "Enter" there, 76 is "Forward delete" and
// 79 to 82 are the arrows.
constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;
constexpr uint32_t KEY_DELETE = 42;
constexpr uint32_t KEY_FORWARD_DELETE = 76;
constexpr uint32_t KEY_RIGHT_ARROW = 79;
constexpr uint32_t KEY_LEFT_ARROW = 80;
constexpr uint32_t KEY_DOWN_ARROW = 81;
constexpr uint32_t KEY_UP_ARROW = 82;

struct ActionInfo {
    // Turned into an Atom to look up bindings and to ask the input controller about the action, so
    // it must match the id used there.
    const char* actionID;
    const char* displayName;
    // Played when a binding of the action is made or removed.
    const char* sound;
};
// The order is the order of the boxes on screen, and selectedAction, focusedAction and the focus
// values below ACTION_COUNT are indexes into this table.
constexpr ActionInfo ACTIONS[ConfigureControlsState::ACTION_COUNT] = {
    {"left", "Left", "dash"},
    {"right", "Right", "dash"},
    {"down", "Down", "dash"},
    {"up", "Up", "dash"},
    {"attack", "Attack", "sword_swing"},
    {"special", "Special", "sneak"},
    {"pause", "Pause", "pause"},
};

// The action boxes: an outer and an inner quad each, the frame between them drawn.
constexpr size_t BOX_VERTEX_COUNT = 8;
// Four sides of the frame, two triangles a side, three corners a triangle: 4 * 2 * 3 = 24.
constexpr size_t BOX_INDEX_COUNT = 24;
// mouseDown() takes clicks above 0.75 as clicks on a box, which is BOX_BOTTOM less one BOX_GAP, so
// moving the boxes means moving that limit too.
constexpr float BOX_BOTTOM = 0.78125f;
constexpr float BOX_TOP = 0.96875f;
constexpr float BOX_GAP = 0.03125f;
constexpr float BOX_LINE = 0.015625f;

// Interleaved position and colour, uploaded as it stands. drawActionBoxes() gives OpenGL the byte
// offsets 0 and 8, so the order of the fields matters.
struct BoxVertex {
    float x, y;
    float r, g, b, a;
};
// Six floats of 4 bytes without padding; the stride and the colour offset rely on it.
static_assert(sizeof(BoxVertex) == 24);

// Corners 0 to 3 are the outer quad and 4 to 7 the inner one, each from bottom left
// counterclockwise, as drawActionBoxes() writes them. The triangles cover the left, bottom, right
// and top side in turn and leave the middle open.
std::vector<GLubyte> boxIndexes() {
    std::vector<GLubyte> indexes;
    for (size_t box = 0; box < ConfigureControlsState::ACTION_COUNT; box++) {
        // The first vertex of the box: box 2 starts at 16 and uses 16 to 23. Seven boxes end at
        // vertex 55, well within a byte; more than 32 boxes would overflow it.
        auto h = static_cast<GLubyte>(box * BOX_VERTEX_COUNT);
        for (int corner :
             {0, 4, 3, 3, 4, 7, 0, 1, 4, 4, 1, 5, 1, 2, 5, 5, 2, 6, 7, 6, 3, 3, 6, 2}) {
            indexes.push_back(static_cast<GLubyte>(h + corner));
        }
    }
    return indexes;
}

// The space between two gamepad strips, used by draw() to place them and by mouseDown() to find
// them.
constexpr float STRIP_GAP = 0.03125f;

constexpr Color4f STATUS_COLOR = {0.5f, 1.0f, 0.25f, 1.0f};
constexpr Color4f SELECTED_COLOR = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color4f SELECTED_TRIGGERED_COLOR = {1.0f, 1.0f, 0.0f, 1.0f};

// What is bound to each action stands under its box, in up to BINDING_LINES lines; the binding
// message follows below them.
constexpr float BINDING_SIZE = 0.03125f;
// The first line stands one step below BOX_BOTTOM, at 0.7421875, and the fourth at 0.625, which
// leaves room above the message at STATUS_Y. More lines or a larger step would run into it.
constexpr float BINDING_LINE_STEP = 0.0390625f;
constexpr size_t BINDING_LINES = 4;
constexpr float STATUS_Y = 0.5625f;

// The row of "Clear" and "Restore defaults", above "Done"; a click between its top and the band
// of "Done" chooses the half it falls in.
constexpr float TOOLS_Y = -0.59375f;
constexpr float TOOLS_SIZE = 0.0625f;
constexpr float TOOLS_TOP = -0.4375f;
constexpr float DONE_BAND_TOP = -0.675f;

// The rows the focus moves through: the actions, the tools, "Done".
constexpr int32_t FOCUS_ROWS = 3;
// Any focus that is neither an action index nor FOCUS_DONE counts as a tool, so a new focus value
// lands in the middle row unless it is handled here.
int32_t rowOf(int32_t focus) {
    return focus < ConfigureControlsState::ACTION_COUNT  ? 0
           : focus == ConfigureControlsState::FOCUS_DONE ? 2
                                                         : 1;
}
constexpr Color4f BINDING_COLOR = {0.75f, 0.75f, 0.75f, 1.0f};

// The window spans -aspect to aspect and is cut into ACTION_COUNT equal columns. With seven boxes,
// index 3 gives 3.5 * 2 * aspect / 7 - aspect = 0, the middle of the window.
float boxCenterX(int32_t index, float aspect) {
    return (static_cast<float>(index) + 0.5f) * 2.0f * aspect /
               ConfigureControlsState::ACTION_COUNT -
           aspect;
}

// `names` joined by ", " into lines of at most `width` (in em), a name never split; at most
// `maxLines` lines, the last of them saying how many names did not fit.
std::vector<std::string> wrapNames(const GLBitmapFont& font, const std::vector<std::string>& names,
                                   float width, size_t maxLines) {
    // `maxLines` must be at least 1, because the overflow branch rewrites the last line. No names
    // give no lines. A name wider than `width` still gets a line of its own, so the caller has to
    // choose a size at which each name fits.
    std::vector<std::string> lines;
    // How many names the last line holds. They vanish when that line is replaced by the count, so
    // they have to be counted as not shown.
    size_t inLastLine = 0;
    for (size_t index = 0; index < names.size(); index++) {
        const std::string& name = names[index];
        if (!lines.empty() && font.measureString(lines.back() + ", " + name) <= width) {
            lines.back() += ", " + name;
            inLastLine++;
        } else if (lines.size() < maxLines) {
            lines.push_back(name);
            inLastLine = 1;
        } else {
            // Six names that each need their own line, with four lines allowed: at index 4 the
            // last line holds one name, so 6 - 4 + 1 = 3, and the result is three names and "and 3
            // more".
            lines.back() = "and " + std::to_string(names.size() - index + inLastLine) + " more";
            break;
        }
    }
    return lines;
}

// Half the window's width in the units used here, where y runs from -1 to 1. The window height
// must not be zero.
float windowAspect() {
    return static_cast<float>(g_windowWidth) / static_cast<float>(g_windowHeight);
}

// The scale that stretches a strip across the window.
float stripScale(const GamepadDetailView& view, float aspect) {
    // Turns the view's own units into window units. With aspect 2 and a view 16 units wide the
    // scale is 0.25, and the 16 units cover x from -2 to 2.
    return 2.0f * aspect / view.width;
}

// The position (from 1) of the first attached pad of this model, as the player counts pads.
int padNumber(int32_t vendorID, int32_t productID) {
    // Bindings are kept per vendor and product, not per device, so two pads of one model share
    // their bindings and both are called by the number of the first. Empty slots are skipped but
    // still count: a pad at index 1 is number 2 even when index 0 is null.
    for (unsigned index = 0; index < Gamepad::numDevices(); index++) {
        const GamepadDevice* device = Gamepad::deviceAtIndex(index);
        if (device != nullptr && device->vendorID == vendorID && device->productID == productID) {
            return static_cast<int>(index) + 1;
        }
    }
    // 0 means that no such pad is attached, which is why the numbers start at 1.
    return 0;
}

// The first attached pad of this model, or null.
const GamepadDevice* padOf(int32_t vendorID, int32_t productID) {
    const int number = padNumber(vendorID, productID);
    return number > 0 ? Gamepad::deviceAtIndex(static_cast<unsigned>(number - 1)) : nullptr;
}

// The pad as the messages name it: by the name it gives itself, else by its number.
std::string padName(int32_t vendorID, int32_t productID) {
    const GamepadDevice* device = padOf(vendorID, productID);
    if (device == nullptr) {
        return "an unplugged gamepad";
    }
    if (!device->description.empty()) {
        // The description comes from the device itself, so its control bytes are escaped before it
        // goes into a message.
        return escapeControlBytes(device->description);
    }
    return "gamepad " + std::to_string(padNumber(vendorID, productID));
}

}  // namespace

std::unique_ptr<ConfigureControlsState> ConfigureControlsState::create(GameSession* session) {
    return std::make_unique<ConfigureControlsState>(session);
}

// The vertex buffer starts without data and is refilled by each drawActionBoxes(); the indexes
// stay the same for the life of the screen. The index vector is a temporary that lives only until
// indexBuffer_ is constructed, so its data has to be uploaded there. Both buffers need a current
// OpenGL context.
ConfigureControlsState::ConfigureControlsState(GameSession* session)
    : session_(session),
      vertexBuffer_(GL_ARRAY_BUFFER, ACTION_COUNT * BOX_VERTEX_COUNT * sizeof(BoxVertex), nullptr,
                    GL_DYNAMIC_DRAW),
      indexBuffer_(GL_ELEMENT_ARRAY_BUFFER, ACTION_COUNT * BOX_INDEX_COUNT, boxIndexes().data(),
                   GL_STATIC_DRAW) {}

// Each table covers one unbroken range of key codes and is indexed by the code less the start of
// the range: 30 is "1" and 39 is "0". Codes between the ranges and the null entries give "unknown
// key". The result is never null and points to static text, so it can go straight into a format.
const char* ConfigureControlsState::keyName(uint32_t keyCode) {
    static const char* const LETTERS[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                          "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                          "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const char* const DIGITS[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    static const char* const PUNCTUATION[] = {
        "Enter", "Escape", "Delete", "Tab", "Spacebar", "-", "=", "[", "]",
        "\\",    nullptr,  ";",      "\"",  "~",        ",", ".", "/", nullptr};
    static const char* const FUNCTION_KEYS[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};
    static const char* const NAVIGATION[] = {
        "Insert",      "Home",       "Page up",    "Forward delete", "End",     "Page down",
        "Right arrow", "Left arrow", "Down arrow", "Up arrow",       "Num lock"};
    static const char* const KEYPAD[] = {"Keypad /",     "Keypad *", "Keypad -", "Keypad +",
                                         "Keypad enter", "Keypad 1", "Keypad 2", "Keypad 3",
                                         "Keypad 4",     "Keypad 5", "Keypad 6", "Keypad 7",
                                         "Keypad 8",     "Keypad 9", "Keypad 0", "Keypad ."};
    static const char* const LAST_KEYS[] = {"Keypad =", "F13", "F14", "F15"};
    static const char* const MODIFIERS[] = {"Left control", "Left shift",    "Left alt",
                                            "Left logo",    "Right control", "Right shift",
                                            "Right alt",    "Right logo"};
    // The upper limit of each range must match the length of its table: 40 to 57 are the 18
    // entries of PUNCTUATION, for example. Widening a range without adding entries would read past
    // the end.
    const char* name = nullptr;
    if (keyCode >= 4 && keyCode <= 29) {
        name = LETTERS[keyCode - 4];
    } else if (keyCode >= 30 && keyCode <= 39) {
        name = DIGITS[keyCode - 30];
    } else if (keyCode >= 40 && keyCode <= 57) {
        name = PUNCTUATION[keyCode - 40];
    } else if (keyCode >= 58 && keyCode <= 69) {
        name = FUNCTION_KEYS[keyCode - 58];
    } else if (keyCode >= 73 && keyCode <= 83) {
        name = NAVIGATION[keyCode - 73];
    } else if (keyCode >= 84 && keyCode <= 99) {
        name = KEYPAD[keyCode - 84];
    } else if (keyCode >= 103 && keyCode <= 106) {
        name = LAST_KEYS[keyCode - 103];
    } else if (keyCode >= 224 && keyCode <= 231) {
        name = MODIFIERS[keyCode - 224];
    }
    return name != nullptr ? name : "unknown key";
}

// Lists the keys first, then the buttons and axes pad by pad. `usable` must not be null and is
// overwritten: it becomes true when a key or a control of an attached pad is bound. An action
// bound only to an unplugged pad thus has names but is not usable, and is shown in the warning
// colour.
std::vector<std::string> ConfigureControlsState::boundControlNames(int32_t index,
                                                                   bool* usable) const {
    Atom actionID = Atom::fromString(ACTIONS[index].actionID);
    const InputMap& map = *session_->inputMap;
    std::vector<std::string> names;
    for (const InputMap::KeyboardBinding& binding : map.keyboardBindings) {
        if (binding.actionID == actionID) {
            names.emplace_back(keyName(binding.keyCode));
        }
    }
    *usable = !names.empty();
    for (const InputMap::GamepadMap& pad : map.gamepadMaps) {
        int number = padNumber(pad.vendorID, pad.productID);
        // Bindings are kept for pads that are not plugged in; they say so instead of a number.
        std::string padName =
            number > 0 ? "gamepad " + std::to_string(number) : std::string("unplugged gamepad");
        // Remembered so that a pad counts towards `usable` only when it added a name for this
        // action, not just because it is attached.
        size_t before = names.size();
        const GamepadDevice* device = padOf(pad.vendorID, pad.productID);
        for (const InputMap::ButtonBinding& button : pad.buttonBindings) {
            if (button.actionID == actionID) {
                names.push_back(padName + " " +
                                GamepadControlNames::button(device, button.buttonID));
            }
        }
        for (const InputMap::AxisBinding& axis : pad.axisBindings) {
            if (axis.actionID == actionID) {
                names.push_back(
                    padName + " " +
                    GamepadControlNames::axisDirection(device, axis.axisID, axis.isPositive()));
            }
        }
        *usable = *usable || (number > 0 && names.size() > before);
    }
    return names;
}

// Resets the state of the last visit first, then registers the handlers. A handler added here
// needs its counterpart in deactivate().
void ConfigureControlsState::activate() {
    selectedAction = NO_ACTION;
    focus = 0;
    focusedAction = 0;
    inputUsed_ = false;
    bindingStartDevice_ = nullptr;
    bindingStartButton_ = -1;
    confirmation_.disarm();
    backgrounded = false;
    // The input controller has its own dispatcher, apart from the screen manager's. Navigation by
    // bound controls arrives through this one.
    session_->inputController->eventDispatcher
        .registerForEvent<&ConfigureControlsState::actionDown>(INPUT_CONTROLLER_EVENT_ACTION_DOWN,
                                                               this);
    font_ = session_->resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json");
    statusMessage.clear();

    EventDispatcher& dispatcher = screenManager()->eventDispatcher;
    dispatcher.registerForEvent<&ConfigureControlsState::draw>(Atom::fromString("draw"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::mouseDown>(Atom::fromString("mouse_down"),
                                                                    this);
    dispatcher.registerForEvent<&ConfigureControlsState::keyDown>(Atom::fromString("key_down"),
                                                                  this);
    dispatcher.registerForEvent<&ConfigureControlsState::keyUp>(Atom::fromString("key_up"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::keyModifiersChanged>(
        Atom::fromString("key_modifiers_changed"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::windowBackgrounded>(
        Atom::fromString("backgrounded"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::windowForegrounded>(
        Atom::fromString("foregrounded"), this);

    // Deliver what the driver holds now while no strip handler listens, so that every device
    // gets exactly one strip below.
    Gamepad::detectDevices();
    Gamepad::processEvents();

    dispatcher.registerForEvent<&ConfigureControlsState::gamepadAttached>(
        Atom::fromString("gamepad_attach"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::gamepadDetached>(
        Atom::fromString("gamepad_detach"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::gamepadButtonDown>(
        Atom::fromString("gamepad_button_down"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::gamepadButtonUp>(
        Atom::fromString("gamepad_button_up"), this);
    dispatcher.registerForEvent<&ConfigureControlsState::gamepadAxisMove>(
        Atom::fromString("gamepad_axis_move"), this);

    // The pads already attached get their strips here; later ones get theirs from
    // gamepadAttached(), which is registered by now. Empty slots are skipped.
    for (unsigned index = 0; index < Gamepad::numDevices(); index++) {
        if (const GamepadDevice* device = Gamepad::deviceAtIndex(index)) {
            detailViews.push_back(GamepadDetailView::create(device));
        }
    }
    Shell::redisplay();
}

void ConfigureControlsState::deactivate() {
    session_->inputController->eventDispatcher
        .unregisterForEvent<&ConfigureControlsState::actionDown>(INPUT_CONTROLLER_EVENT_ACTION_DOWN,
                                                                 this);
    EventDispatcher& dispatcher = screenManager()->eventDispatcher;
    dispatcher.unregisterForEvent<&ConfigureControlsState::draw>(Atom::fromString("draw"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::mouseDown>(
        Atom::fromString("mouse_down"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::keyDown>(Atom::fromString("key_down"),
                                                                    this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::keyUp>(Atom::fromString("key_up"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::keyModifiersChanged>(
        Atom::fromString("key_modifiers_changed"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::windowBackgrounded>(
        Atom::fromString("backgrounded"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::windowForegrounded>(
        Atom::fromString("foregrounded"), this);
    // Gives back the reference that activate() took. Clearing the pointer keeps a second call from
    // releasing the font twice.
    if (font_ != nullptr) {
        session_->resourceManager->releaseResource("bitmapfont", "font.json");
        font_ = nullptr;
    }
    dispatcher.unregisterForEvent<&ConfigureControlsState::gamepadAttached>(
        Atom::fromString("gamepad_attach"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::gamepadDetached>(
        Atom::fromString("gamepad_detach"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::gamepadButtonDown>(
        Atom::fromString("gamepad_button_down"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::gamepadButtonUp>(
        Atom::fromString("gamepad_button_up"), this);
    dispatcher.unregisterForEvent<&ConfigureControlsState::gamepadAxisMove>(
        Atom::fromString("gamepad_axis_move"), this);
    // Strips never outlive the screen's time on top: their devices may go away unseen.
    detailViews.clear();
}

// First handles the key as a binding or as navigation, then passes it to the input controller so
// that the action bound to it lights up. The controller may call actionDown() from within that
// call, so inputUsed_ has to be set before it and cleared after it.
bool ConfigureControlsState::keyDown(Atom, void* eventData) {
    const auto& key = *static_cast<const KeyEventData*>(eventData);
    const uint32_t keyCode = key.keyCode;
    if (selectedAction != NO_ACTION) {
        // Checked before any binding, so Escape can't be bound here. It doesn't reach the input
        // controller either, so an action bound to it isn't triggered by cancelling.
        if (keyCode == KEY_ESCAPE) {
            cancelBinding();
            return true;
        }
        // A held key binds once, with its press: not the repeats of the key that started it.
        if (!key.isRepeat) {
            const ActionInfo& action = ACTIONS[selectedAction];
            Atom actionID = Atom::fromString(action.actionID);
            InputMap& map = *session_->inputMap;
            // The same key pressed again for the same action removes the binding, so one gesture
            // both adds and removes.
            if (map.isKeyBound(actionID, keyCode)) {
                map.unbindKey(actionID, keyCode);
                setStatusMessage("%s unbound from %s", action.displayName, keyName(keyCode));
            } else {
                // A key does one thing: an action that had it loses it, and is named.
                const char* lost = nullptr;
                // If Left has the key and Attack is being bound, Left is unbound and released, and
                // the message says that Left no longer has it. Should several actions have the
                // key, each of them loses it and the last in table order is named.
                for (const ActionInfo& other : ACTIONS) {
                    const Atom otherID = Atom::fromString(other.actionID);
                    if (otherID != actionID && map.isKeyBound(otherID, keyCode)) {
                        map.unbindKey(otherID, keyCode);
                        // The key no longer stands for that action, so the action is let go here
                        // and not left to the key's release.
                        session_->inputController->releaseAction(otherID);
                        lost = other.displayName;
                    }
                }
                map.bindKey(actionID, keyCode);
                if (lost != nullptr) {
                    setStatusMessage("%s bound to %s, which %s no longer has", action.displayName,
                                     keyName(keyCode), lost);
                } else {
                    setStatusMessage("%s bound to %s", action.displayName, keyName(keyCode));
                }
            }
            finishBinding();
        }
        // Also set for a repeat that bound nothing. After a binding, selectedAction is already
        // NO_ACTION, so without this a key just bound to "right" would move the focus at once.
        inputUsed_ = true;
    } else if (keyCode == KEY_ESCAPE) {
        leave();
        return true;
    } else if (key.isRepeat && keyCode == KEY_RETURN) {
        // Return chooses once: its repeats must neither bind nor confirm.
        inputUsed_ = true;
    } else {
        // Set before the switch because the arrows and Return are often bound to actions too. With
        // the left arrow bound to "left", the focus would otherwise move twice for one press.
        inputUsed_ = true;
        switch (keyCode) {
            case KEY_RETURN:
                chooseFocused();
                break;
            case KEY_LEFT_ARROW:
                moveFocus(-1, 0);
                break;
            case KEY_RIGHT_ARROW:
                moveFocus(1, 0);
                break;
            case KEY_UP_ARROW:
                moveFocus(0, -1);
                break;
            case KEY_DOWN_ARROW:
                moveFocus(0, 1);
                break;
            case KEY_DELETE:
            case KEY_FORWARD_DELETE:
                // On the tools and on "Done" the delete keys do nothing, though the press still
                // counts as used.
                if (focus < ACTION_COUNT) {
                    clearAction(focus);
                }
                break;
            default:
                // Other keys reach the screen as the actions they are bound to.
                inputUsed_ = false;
                break;
        }
    }
    // Choosing "Done" may have switched to another screen already. The key must then stop here, or
    // its action would be triggered with the next screen in front.
    if (screenManager()->currentScreen() != this) {
        inputUsed_ = false;
        return true;
    }
    // A key just bound triggers its action at once.
    const bool handled = session_->inputController->keyDown(keyCode);
    inputUsed_ = false;
    return handled;
}

// Passed on even while an action is being bound, so that an action pressed earlier can be
// released.
bool ConfigureControlsState::keyUp(Atom, void* eventData) {
    return session_->inputController->keyUp(static_cast<const KeyEventData*>(eventData)->keyCode);
}

// Modifier changes go to the input controller only; this handler doesn't bind them.
bool ConfigureControlsState::keyModifiersChanged(Atom, void* eventData) {
    session_->inputController->keyModifiersChanged(
        static_cast<const KeyEventData*>(eventData)->modifiers);
    return true;
}

bool ConfigureControlsState::mouseDown(Atom, void* eventData) {
    const auto* mouse = static_cast<const MouseEventData*>(eventData);
    if (mouse->button != 0) {
        return true;
    }
    float height = static_cast<float>(g_windowHeight);
    float aspect = windowAspect();
    // Pixels become the units of draw(), with y turned upwards. In a 1280 by 720 window the top
    // left corner becomes (-1.78, 1) and pixel (640, 360) becomes (0, 0).
    float x = mouse->x / height * 2.0f - aspect;
    float y = (height - mouse->y) / height * 2.0f - 1.0f;

    if (y < DONE_BAND_TOP) {
        // The whole band along the bottom, not only the word "Done".
        leave();
    } else if (y > 0.75f) {
        float boxWidth = 2.0f * aspect / ACTION_COUNT;
        // The last box is the default when no earlier right edge lies beyond x, so a click at the
        // very edge still gives a valid index. The boundaries are the plain column edges: the gaps
        // between the frames belong to the boxes beside them. In the example window x = 0 lies
        // between -0.25 and 0.25 and gives box 3.
        int32_t box = ACTION_COUNT - 1;
        for (int32_t index = 0; index < ACTION_COUNT - 1; index++) {
            if (x < static_cast<float>(index + 1) * boxWidth - aspect) {
                box = index;
                break;
            }
        }
        confirmation_.disarm();
        focus = box;
        focusedAction = box;
        // Clicking the box that is being bound ends the binding without changing anything; another
        // box takes over the binding.
        if (box == selectedAction) {
            selectedAction = NO_ACTION;
        } else {
            startBinding(box);
        }
        statusMessage.clear();
    } else {
        bool onStrip = false;
        // Strips react only while an action is being bound. They are tried before the tools, so
        // where a tall stack reaches down over the tools, the strip gets the click.
        if (y < 0.0f && selectedAction != NO_ACTION) {
            // Walks down the strips exactly as draw() stacks them: the first hangs from y = 0 and
            // each next one follows after STRIP_GAP. A change to the layout has to be made in both
            // places.
            float top = 0.0f;
            for (const auto& view : detailViews) {
                float scale = stripScale(*view, aspect);
                float bottom = top - scale * GamepadDetailView::HEIGHT;
                if (y >= bottom && y <= top) {
                    // The view expects a position in its own units from its left edge, hence the
                    // shift by `aspect` and the division by the scale. toggleGamepadBinding() ends
                    // the binding, so the loop must stop here.
                    toggleGamepadBinding(view->device->vendorID, view->device->productID,
                                         view->mappableElementAtPosition((x + aspect) / scale));
                    onStrip = true;
                    break;
                }
                top = bottom - STRIP_GAP;
            }
        }
        if (!onStrip && y <= TOOLS_TOP) {
            focus = x < 0.0f ? FOCUS_CLEAR : FOCUS_RESTORE_DEFAULTS;
            chooseFocused();
        }
    }
    return true;
}

// `across` and `down` are -1, 0 or 1. Both directions wrap, and the count is added before the
// remainder so that it can't be negative: up from the actions is (0 - 1 + 3) % 3 = 2, "Done", and
// left from action 0 is the last action. Moving disarms a pending confirmation, so Restore
// defaults has to be asked again.
void ConfigureControlsState::moveFocus(int32_t across, int32_t down) {
    confirmation_.disarm();
    int32_t row = (rowOf(focus) + down + FOCUS_ROWS) % FOCUS_ROWS;
    if (row != rowOf(focus)) {
        // Going back up returns to the action that was left, while entering the tools starts at
        // "Clear".
        focus = row == 0 ? focusedAction : row == 1 ? FOCUS_CLEAR : FOCUS_DONE;
    } else if (row == 0) {
        focus = (focus + across + ACTION_COUNT) % ACTION_COUNT;
        // Kept apart from `focus` because "Clear" acts on this action once the focus has moved on
        // to the tools.
        focusedAction = focus;
    } else if (row == 1 && across != 0) {
        // There are only two tools, so left and right both mean the other one.
        focus = focus == FOCUS_CLEAR ? FOCUS_RESTORE_DEFAULTS : FOCUS_CLEAR;
    }
    AudioManager::play("menu_select");
}

// Return, the "attack" action and clicks on the tools all end up here, so they behave alike.
void ConfigureControlsState::chooseFocused() {
    if (focus < ACTION_COUNT) {
        startBinding(focus);
        statusMessage.clear();
    } else if (focus == FOCUS_CLEAR) {
        confirmation_.disarm();
        clearAction(focusedAction);
    } else if (focus == FOCUS_RESTORE_DEFAULTS) {
        // The defaults are restored only when confirm() returns true. Otherwise nothing changes
        // but the label, for which draw() asks whether the item is armed.
        if (confirmation_.confirm(FOCUS_RESTORE_DEFAULTS, true)) {
            session_->restoreDefaultBindings();
            AudioManager::play("menu_ok");
            setStatusMessage("Default controls restored");
        } else {
            AudioManager::play("menu_select");
        }
    } else {
        leave();
    }
}

// `action` must be an index into ACTIONS. No starting button is known yet: gamepadButtonDown()
// fills it in afterwards if a gamepad press led here, and after a key or a click it stays empty.
void ConfigureControlsState::startBinding(int32_t action) {
    confirmation_.disarm();
    selectedAction = action;
    bindingStartDevice_ = nullptr;
    bindingStartButton_ = -1;
}

void ConfigureControlsState::cancelBinding() {
    selectedAction = NO_ACTION;
    setStatusMessage("Binding cancelled");
    AudioManager::play("menu_back");
}

// Works on the action it is given, not on selectedAction, so it doesn't start or end a binding.
void ConfigureControlsState::clearAction(int32_t action) {
    const ActionInfo& info = ACTIONS[action];
    Atom actionID = Atom::fromString(info.actionID);
    InputMap& map = *session_->inputMap;
    map.unbindAllKeysForAction(actionID);
    map.unbindAllKeyModifiersForAction(actionID);
    map.unbindAllButtonsForAction(actionID);
    map.unbindAllAxesForAction(actionID);
    // Nothing holds the action down any more.
    session_->inputController->releaseAction(actionID);
    setStatusMessage("Every binding of %s cleared", info.displayName);
    AudioManager::play(info.sound);
}

// Needs a selected action, as it indexes ACTIONS with it, and ends the binding through
// finishBinding(). Both real presses and clicks on a strip come here. The binding is stored for
// the model of the pad, so it holds for each pad with the same vendor and product.
void ConfigureControlsState::toggleGamepadBinding(
    int32_t vendor, int32_t product, const GamepadDetailView::MappableElement& element) {
    const ActionInfo& action = ACTIONS[selectedAction];
    Atom actionID = Atom::fromString(action.actionID);
    InputMap& map = *session_->inputMap;
    const GamepadDevice* device = padOf(vendor, product);
    const std::string pad = padName(vendor, product);
    if (!element.isAxis) {
        const std::string button = GamepadControlNames::button(device, element.index);
        if (map.isButtonBound(actionID, vendor, product, element.index)) {
            map.unbindButton(actionID, vendor, product, element.index);
            setStatusMessage("%s unbound from the %s of %s", action.displayName, button.c_str(),
                             pad.c_str());
        } else {
            map.bindButton(actionID, vendor, product, element.index);
            setStatusMessage("%s bound to the %s of %s", action.displayName, button.c_str(),
                             pad.c_str());
        }
    } else if (map.isAxisBound(actionID, vendor, product, element.index)) {
        map.unbindAxis(actionID, vendor, product, element.index);
        setStatusMessage("%s unbound from the %s of %s", action.displayName,
                         GamepadControlNames::axis(device, element.index).c_str(), pad.c_str());
    } else {
        auto direction = static_cast<float>(element.direction);
        // Both thresholds carry the sign of the direction, 1 or -1, so the negative half of an
        // axis triggers below the negated AXIS_TRIGGER and releases at the negated AXIS_RELEASE.
        map.bindAxis(actionID, vendor, product, element.index,
                     DefaultBindings::AXIS_TRIGGER * direction,
                     DefaultBindings::AXIS_RELEASE * direction);
        setStatusMessage(
            "%s bound to the %s of %s", action.displayName,
            GamepadControlNames::axisDirection(device, element.index, element.direction == 1)
                .c_str(),
            pad.c_str());
    }
    finishBinding();
}

// The sound is looked up through selectedAction, so it has to be played before the selection is
// cleared.
void ConfigureControlsState::finishBinding() {
    AudioManager::play(ACTIONS[selectedAction].sound);
    selectedAction = NO_ACTION;
}

// The way out for Escape, "Done" and a click on the bottom band. The bindings are saved before the
// transition, while this screen is still the current one.
void ConfigureControlsState::leave() {
    AudioManager::play("menu_back");
    session_->saveControlBindings();
    screenManager()->transition("done");
}

// Takes a printf format, so strings are passed as C strings. Names of pads and keys belong in the
// arguments, never in the format, as a "%" in them would be read as a conversion. Text beyond 255
// characters is cut off.
void ConfigureControlsState::setStatusMessage(const char* format, ...) {
    char message[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    statusMessage = message;
}

bool ConfigureControlsState::windowBackgrounded(Atom, void*) {
    backgrounded = true;
    return true;
}

bool ConfigureControlsState::windowForegrounded(Atom, void*) {
    backgrounded = false;
    // draw() stops asking for the next frame while in the background, so the chain has to be
    // started again here.
    Shell::redisplay();
    return true;
}

bool ConfigureControlsState::gamepadAttached(Atom, void* eventData) {
    // Added at the end, so the strips already on screen keep their places.
    detailViews.push_back(GamepadDetailView::create(static_cast<const GamepadDevice*>(eventData)));
    return true;
}

bool ConfigureControlsState::gamepadDetached(Atom, void* eventData) {
    for (auto view = detailViews.begin(); view != detailViews.end(); ++view) {
        // Matched by the address of the device, not by its model, so that of two equal pads the
        // right strip goes. The erase invalidates the iterator, hence the break.
        if ((*view)->device == eventData) {
            detailViews.erase(view);
            break;
        }
    }
    return true;
}

// Binds the button if an action is selected, then passes the press to the input controller, which
// may itself start a binding through actionDown(). The second half detects that case: a pad button
// bound to "attack" starts the binding of the focused action and must not be bound by the same
// press.
bool ConfigureControlsState::gamepadButtonDown(Atom, void* eventData) {
    const auto* button = static_cast<const GamepadButtonEventData*>(eventData);
    const bool startingButton = button->device == bindingStartDevice_ &&
                                static_cast<int64_t>(button->buttonID) == bindingStartButton_;
    if (selectedAction != NO_ACTION && !startingButton) {
        toggleGamepadBinding(button->device->vendorID, button->device->productID,
                             {false, button->buttonID, 0});
        inputUsed_ = true;
    }
    // Read after the toggle on purpose. A press that has just completed a binding leaves no action
    // selected, and inputUsed_ keeps actionDown() from starting a new one, so the check below
    // doesn't mistake it for a starting press.
    const bool wasBinding = selectedAction != NO_ACTION;
    const bool handled = session_->inputController->gamepadButtonDown(
        button->device->vendorID, button->device->productID, button->buttonID);
    inputUsed_ = false;
    if (!wasBinding && selectedAction != NO_ACTION) {
        // This press started the binding: it is not the one to bind.
        bindingStartDevice_ = button->device;
        bindingStartButton_ = button->buttonID;
    }
    return handled;
}

bool ConfigureControlsState::gamepadButtonUp(Atom, void* eventData) {
    const auto* button = static_cast<const GamepadButtonEventData*>(eventData);
    // Once the starting button is let go it is an ordinary button again: its next press can be
    // bound to the selected action.
    if (button->device == bindingStartDevice_ &&
        static_cast<int64_t>(button->buttonID) == bindingStartButton_) {
        bindingStartDevice_ = nullptr;
        bindingStartButton_ = -1;
    }
    return session_->inputController->gamepadButtonUp(button->device->vendorID,
                                                      button->device->productID, button->buttonID);
}

bool ConfigureControlsState::gamepadAxisMove(Atom, void* eventData) {
    const auto* axis = static_cast<const GamepadAxisEventData*>(eventData);
    // An axis pushed past half way, from nearer the middle, is the one to bind, in the direction
    // it went.
    if (selectedAction != NO_ACTION && std::fabs(axis->value) >= DefaultBindings::AXIS_TRIGGER &&
        std::fabs(axis->lastValue) < DefaultBindings::AXIS_TRIGGER) {
        toggleGamepadBinding(axis->device->vendorID, axis->device->productID,
                             {true, axis->axisID, axis->value < 0.0f ? -1 : 1});
        inputUsed_ = true;
    }
    const bool handled =
        session_->inputController->gamepadAxisMoved(axis->device->vendorID, axis->device->productID,
                                                    axis->axisID, axis->value, axis->lastValue);
    inputUsed_ = false;
    return handled;
}

// Called by the input controller while a key, button or axis event is being passed on. It returns
// early when this screen has used the event itself or waits for a control to bind, so that a
// control pressed for binding can't move the focus.
bool ConfigureControlsState::actionDown(Atom, void* eventData) {
    if (inputUsed_ || selectedAction != NO_ACTION) {
        return false;
    }
    const Atom action = *static_cast<const Atom*>(eventData);
    if (action == Atom::fromString("left")) {
        moveFocus(-1, 0);
    } else if (action == Atom::fromString("right")) {
        moveFocus(1, 0);
    } else if (action == Atom::fromString("up")) {
        moveFocus(0, -1);
    } else if (action == Atom::fromString("down")) {
        moveFocus(0, 1);
    } else if (action == Atom::fromString("attack")) {
        chooseFocused();
    } else {
        // "special" and "pause" only light up: they can be tried here.
        return false;
    }
    return true;
}

// Draws the strips, the boxes, the texts and the tools in that order, then asks for the next
// frame. The projection gives y from -1 to 1 and x from -aspect to aspect, the units that
// mouseDown() converts clicks into.
bool ConfigureControlsState::draw(Atom, void*) {
    glClear(GL_COLOR_BUFFER_BIT);
    float aspect = windowAspect();
    Matrix projection;
    projection.applyOrtho(-aspect, aspect, -1.0f, 1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);

    // The gamepad strips, each across the window's width, stacked down from the middle.
    Matrix strip = Matrix::identity().translated(-aspect, 0.0f, 0.0f);
    for (const auto& view : detailViews) {
        float scale = stripScale(*view, aspect);
        // The origin of a strip is its bottom left corner, so the matrix moves down by the strip's
        // height before drawing and by the gap after it. scaled() is used for the call alone, so
        // the scale doesn't build up from strip to strip.
        strip.translate(0.0f, -GamepadDetailView::HEIGHT * scale, 0.0f);
        view->draw(strip.scaled(scale, scale, 1.0f));
        strip.translate(0.0f, -STRIP_GAP, 0.0f);
    }
    // The boxes are given in window units, so the strips' matrix must not apply to them.
    glLoadIdentity();

    bool triggered[ACTION_COUNT];
    for (int32_t index = 0; index < ACTION_COUNT; index++) {
        triggered[index] =
            session_->inputController->isActionTriggered(Atom::fromString(ACTIONS[index].actionID));
    }
    drawActionBoxes(aspect);

    for (int32_t index = 0; index < ACTION_COUNT; index++) {
        bool selected = index == selectedAction;
        bool usable = false;
        // Only `usable` is needed here; the names themselves are drawn by drawBindingLists().
        boundControlNames(index, &usable);
        // The first case that fits wins: an action being bound keeps its own colours, a triggered
        // one is orange even without a usable binding, and the warning colour is left for actions
        // that can't be triggered by anything attached.
        Color4f color = selected && triggered[index] ? SELECTED_TRIGGERED_COLOR
                        : selected                   ? SELECTED_COLOR
                        : triggered[index]           ? MenuText::ORANGE
                        : usable                     ? MenuText::WHITE
                                                     : MenuText::WARNING_RED;
        MenuText::drawCenteredAt(font_, ACTIONS[index].displayName, 0.04296875f,
                                 boxCenterX(index, aspect), 0.853515625f, color);
    }
    drawBindingLists(aspect);
    MenuText::drawCentered(font_, statusMessage, 0.046875f, STATUS_Y, STATUS_COLOR);

    bool padAttached = !detailViews.empty();
    if (selectedAction == NO_ACTION) {
        MenuText::drawCentered(font_, "Choose an action and press Return, or click it, to bind it.",
                               0.0625f, 0.46875f, MenuText::WHITE);
        MenuText::drawCentered(font_,
                               "Delete clears the action. Bound controls highlight when pressed.",
                               0.046875f, 0.3515625f, MenuText::WHITE);
    } else {
        char prompt[128];
        std::snprintf(prompt, sizeof(prompt), "Press a key%s to bind to %s. Escape cancels.",
                      padAttached ? ", button or axis" : "", ACTIONS[selectedAction].displayName);
        MenuText::drawCentered(font_, prompt, 0.0625f, 0.46875f, MenuText::WHITE);
        if (padAttached) {
            MenuText::drawCentered(font_, "Or click a gamepad button or axis to bind to it.",
                                   0.046875f, 0.3515625f, MenuText::WHITE);
            MenuText::drawCentered(font_, "When binding an axis, click left or right side.",
                                   0.046875f, 0.2578125f, MenuText::WHITE);
        }
    }
    if (!padAttached) {
        MenuText::drawCentered(font_, "Connect a USB gamepad to configure it.", 0.0625f, -0.03125f,
                               MenuText::WHITE);
    }
    // While an action is being bound the focus can't be moved, so no item is highlighted as
    // focused.
    auto itemColor = [&](int32_t item) {
        return focus == item && selectedAction == NO_ACTION ? MenuText::ORANGE : MenuText::WHITE;
    };
    // Names the action that would be cleared, since the focus is on the tool by then and no longer
    // on the action's box.
    const std::string clear = std::string("Clear ") + ACTIONS[focusedAction].displayName;
    MenuText::drawCenteredAt(font_, clear, TOOLS_SIZE, -aspect / 2.0f, TOOLS_Y,
                             itemColor(FOCUS_CLEAR));
    const std::string restore = confirmation_.isArmed(FOCUS_RESTORE_DEFAULTS)
                                    ? ItemConfirmation::askingLabel("Restore defaults")
                                    : std::string("Restore defaults");
    MenuText::drawCenteredAt(font_, restore, TOOLS_SIZE, aspect / 2.0f, TOOLS_Y,
                             itemColor(FOCUS_RESTORE_DEFAULTS));
    MenuText::drawCentered(font_, "Done", 0.125f, -0.8125f, itemColor(FOCUS_DONE));

    // Redraw continuously while in front, so pads and triggered actions show live.
    if (!backgrounded) {
        Shell::redisplay();
    }
    return true;
}

void ConfigureControlsState::drawActionBoxes(float aspect) {
    // 7 * 8 vertices of 24 bytes are 1344 bytes, the size the constructor gave the buffer, so the
    // update replaces its whole contents.
    BoxVertex vertices[ACTION_COUNT * BOX_VERTEX_COUNT];
    BoxVertex* out = vertices;
    float boxWidth = 2.0f * aspect / ACTION_COUNT;
    for (int32_t index = 0; index < ACTION_COUNT; index++) {
        // Half the space between two frames comes from each neighbour, so they stand 2 * BOX_GAP
        // apart, and the outer ones keep one BOX_GAP from the window's edge.
        float x0 = static_cast<float>(index) * boxWidth - aspect + BOX_GAP;
        float x1 = static_cast<float>(index + 1) * boxWidth - aspect - BOX_GAP;
        // Green while being bound, orange with the focus, white otherwise.
        float red = 1.0f;
        float green = 1.0f;
        float blue = 1.0f;
        if (index == selectedAction) {
            red = 0.0f;
            blue = 0.0f;
        } else if (index == focus && selectedAction == NO_ACTION) {
            green = 0.5f;
            blue = 0.0f;
        }
        // Appends one quad in the current colour and moves `out` on by four. The order of the
        // corners is what boxIndexes() counts on.
        auto quad = [&](float left, float bottom, float right, float top) {
            *out++ = {left, bottom, red, green, blue, 1.0f};
            *out++ = {right, bottom, red, green, blue, 1.0f};
            *out++ = {right, top, red, green, blue, 1.0f};
            *out++ = {left, top, red, green, blue, 1.0f};
        };
        quad(x0, BOX_BOTTOM, x1, BOX_TOP);
        // Must follow the outer quad, as its corners are 4 to 7 of the box. It is smaller by
        // BOX_LINE on each side, which is the thickness of the frame.
        quad(x0 + BOX_LINE, BOX_BOTTOM + BOX_LINE, x1 - BOX_LINE, BOX_TOP - BOX_LINE);
    }
    vertexBuffer_.bind();
    indexBuffer_.bind();
    vertexBuffer_.update(0, sizeof(vertices), vertices);
    // With a vertex buffer bound, the pointers are offsets into it, so it must be bound before
    // these calls. In the same way the null pointer of glDrawElements means the start of the bound
    // index buffer.
    glVertexPointer(2, GL_FLOAT, sizeof(BoxVertex), bufferOffset(0));
    glColorPointer(4, GL_FLOAT, sizeof(BoxVertex), bufferOffset(8));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDrawElements(GL_TRIANGLES, ACTION_COUNT * BOX_INDEX_COUNT, GL_UNSIGNED_BYTE, nullptr);
    // Client state and bindings last beyond this call, so they are switched off for the drawing
    // that follows, which may use ordinary memory.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    vertexBuffer_.unbind();
    indexBuffer_.unbind();
}

void ConfigureControlsState::drawBindingLists(float aspect) {
    if (font_ == nullptr) {
        return;
    }
    float boxWidth = 2.0f * aspect / ACTION_COUNT;
    float lineWidth = boxWidth - 2.0f * BOX_GAP;
    for (int32_t index = 0; index < ACTION_COUNT; index++) {
        bool usable = false;
        std::vector<std::string> names = boundControlNames(index, &usable);
        if (names.empty()) {
            names.emplace_back("not bound");
        }
        // Small enough that the longest name fits the box on its own.
        float size = BINDING_SIZE;
        for (const std::string& name : names) {
            // The measured width is in em, so lineWidth divided by it is the largest size that
            // fits. At an aspect of 16:9 a line is 0.445 wide: a name of 20 em brings the size
            // down to 0.0223, while one of 10 em would allow 0.0445 and leaves it at BINDING_SIZE.
            // The lower limit of 1 avoids dividing by zero for an empty name.
            size = std::min(size, lineWidth / std::max(font_->measureString(name), 1.0f));
        }
        // The width is turned into em at the size just found, 14.25 em at full size in that
        // example, because wrapNames() measures in em. One size serves the whole list of an
        // action, but other actions may have another.
        std::vector<std::string> lines = wrapNames(*font_, names, lineWidth / size, BINDING_LINES);
        float y = BOX_BOTTOM - BINDING_LINE_STEP;
        for (const std::string& line : lines) {
            MenuText::drawCenteredAt(font_, line, size, boxCenterX(index, aspect), y,
                                     usable ? BINDING_COLOR : MenuText::WARNING_RED);
            y -= BINDING_LINE_STEP;
        }
    }
}
