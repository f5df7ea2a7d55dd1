#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Atom.h"
#include "framework/ItemConfirmation.h"
#include "framework/Screen.h"
#include "game/screens/GamepadDetailView.h"
#include "game/view/GLBufferObject.h"

class GameSession;
class GLBitmapFont;
struct GamepadDevice;

// Where the player changes the control bindings of the session's input map. The seven actions
// are boxes across the top; below them a row with "Clear <action>" and "Restore defaults", and
// "Done" at the bottom. The arrow keys, or the pad's stick and d-pad (any input bound to a
// direction), move the focus between them; Return or "attack" (the pad's south button) chooses
// the focused one, and a click chooses what it hits. Choosing an action starts binding it: the
// next key pressed, pad button pressed or axis pushed past half way, or a click on a button or
// on one side of an axis in the strip of an attached gamepad, is bound to the action (or
// unbound when it was bound already), and one line says so. Escape while binding cancels only
// the binding. "Clear" (or Delete on a focused action) removes every binding of the action;
// "Restore defaults", chosen twice in a row, puts back the bindings of a first start. Under each
// box stands what is bound to the action now. Raw input keeps driving the input controller the
// whole time, and an action's name lights up while it is triggered, so bindings can be tried at
// once. Escape (when not binding), "Done" or a click along the bottom leave the screen and save
// the bindings. Needs a current OpenGL context from creation on.
class ConfigureControlsState : public Screen {
  public:
    static constexpr int32_t ACTION_COUNT = 7;
    static constexpr int32_t NO_ACTION = -1;
    // What the focus can be on besides the actions (0 to ACTION_COUNT - 1).
    static constexpr int32_t FOCUS_CLEAR = ACTION_COUNT;
    static constexpr int32_t FOCUS_RESTORE_DEFAULTS = ACTION_COUNT + 1;
    static constexpr int32_t FOCUS_DONE = ACTION_COUNT + 2;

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

    // The action being bound (an index into the seven), or NO_ACTION.
    int32_t selectedAction = NO_ACTION;
    // What Return or "attack" chooses: an action, or one of the FOCUS_ items. The first action
    // on activation.
    int32_t focus = 0;
    // The action "Clear" clears: the one focused last.
    int32_t focusedAction = 0;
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
    bool actionDown(Atom eventID, void* eventData);

    // Plays "menu_back", saves the bindings and leaves ("done").
    void leave();
    // Moves the focus: `across` within its row, `down` rows down (both wrap around).
    void moveFocus(int32_t across, int32_t down);
    // Acts on what has the focus, as Return does.
    void chooseFocused();
    void startBinding(int32_t action);
    void cancelBinding();
    // Removes every binding of the action.
    void clearAction(int32_t action);
    // Binds or unbinds on the pad model (vendorID, productID) a button or an axis direction.
    void toggleGamepadBinding(int32_t vendorID, int32_t productID,
                              const GamepadDetailView::MappableElement& element);
    // Plays the selected action's sound and ends the selection.
    void finishBinding();
    void setStatusMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void drawActionBoxes(float aspect);
    // Under each box, what is bound to its action now; nothing bound in the warning colour.
    void drawBindingLists(float aspect);

    GameSession* session_;
    // Set while raw input the screen has used itself goes on to the input controller: the
    // actions it triggers then light up but do not move the focus or choose.
    bool inputUsed_ = false;
    // The pad button that started the binding, ignored until released (its kernel repeats would
    // bind it at once).
    const GamepadDevice* bindingStartDevice_ = nullptr;
    int64_t bindingStartButton_ = -1;
    ItemConfirmation confirmation_;
    // Null while inactive, or when the font failed to load.
    GLBitmapFont* font_ = nullptr;
    GLBufferObject vertexBuffer_;
    GLBufferObject indexBuffer_;
};
