#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "framework/Screen.h"
#include "game/screens/GamepadDetailView.h"
#include "game/view/GLBufferObject.h"

class GameSession;
class GLBitmapFont;
struct GamepadDevice;

// Where the player changes the control bindings of the session's input map. The seven actions
// are boxes across the top: a click selects one, and then a key press, or a click on a button
// or on one side of an axis in the strip of an attached gamepad, binds that input to the action
// (or unbinds it when it was bound already) and says so in one line. Under each box stands what
// is bound to the action now. Raw input keeps driving
// the input controller the whole time, and an action's name lights up while it is triggered,
// so bindings can be tried at once. Return, Escape or a click along the bottom leave the screen
// and save the bindings. Needs a current OpenGL context from creation on.
class ConfigureControlsState : public Screen {
  public:
    static constexpr int32_t ACTION_COUNT = 7;
    static constexpr int32_t NO_ACTION = -1;

    static std::unique_ptr<ConfigureControlsState> create(GameSession* session);
    explicit ConfigureControlsState(GameSession* session);
    ConfigureControlsState(const ConfigureControlsState&) = delete;
    ConfigureControlsState& operator=(const ConfigureControlsState&) = delete;
    ~ConfigureControlsState() override = default;

    void activate() override;
    void deactivate() override;

    // The name shown for a keyboard usage code: "A", "F5", "Spacebar", "Left arrow", ... or
    // "unknown key".
    static const char* keyName(uint32_t keyCode);
    // What is bound to action `index` (keys, then gamepad buttons and axis directions) as the
    // screen lists it under the action's box, for example "gamepad 1 axis 2 negative". `usable`
    // tells whether any of it can trigger the action now: a key, or a button or axis of an attached
    // pad.
    std::vector<std::string> boundControlNames(int32_t index, bool* usable) const;

    // The selected action (an index into the seven), or NO_ACTION.
    int32_t selectedAction = NO_ACTION;
    // What the last binding change did, for example "Left bound to F5"; at most 127 bytes.
    std::string statusMessage;
    // The window lost the focus; the screen stops redrawing continuously.
    bool backgrounded = false;
    // One strip per attached gamepad, in the order of attachment.
    std::vector<std::unique_ptr<GamepadDetailView>> detailViews;

  private:
    bool draw(Atom eventID, void* eventData);
    bool mouseDown(Atom eventID, void* eventData);
    bool keyDown(Atom eventID, void* eventData);
    bool keyUp(Atom eventID, void* eventData);
    bool keyModifiersChanged(Atom eventID, void* eventData);
    bool windowBackgrounded(Atom eventID, void* eventData);
    bool windowForegrounded(Atom eventID, void* eventData);
    bool gamepadAttached(Atom eventID, void* eventData);
    bool gamepadDetached(Atom eventID, void* eventData);
    bool gamepadButtonDown(Atom eventID, void* eventData);
    bool gamepadButtonUp(Atom eventID, void* eventData);
    bool gamepadAxisMove(Atom eventID, void* eventData);

    // Plays "menu_back", saves the bindings and leaves ("done").
    void leave();
    // Binds or unbinds on the gamepad of `view` the element at `x` along its strip.
    void toggleGamepadBinding(const GamepadDetailView& view, float x);
    // Plays the selected action's sound and ends the selection.
    void finishBinding();
    void setStatusMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void drawActionBoxes(float aspect);
    // Under each box, what is bound to its action now; nothing bound in the warning colour.
    void drawBindingLists(float aspect);

    GameSession* session_;
    // Null while inactive, or when the font failed to load.
    GLBitmapFont* font_ = nullptr;
    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
};
