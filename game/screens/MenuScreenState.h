#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Atom.h"
#include "framework/ItemConfirmation.h"
#include "framework/Screen.h"

class GameSession;
class GLBitmapFont;

// The base of the menus: a list of itemCount items with one selected. The "up" and "down"
// actions move the selection (wrapping around), "attack", "pause" or Return choose the selected
// item, Escape or "special" go back (the menu's backItem, -1 unless it says otherwise). Raw keys
// and gamepad input go through the session's input controller, so the player's own bindings,
// and a pad's default ones, drive the menus too: stick or d-pad to move, the south button to
// choose, the other face buttons to go back, start to choose. A click chooses the item at its
// height, as each menu's itemAtHeight says. An item that needs confirmation
// (itemNeedsConfirmation) acts only when chosen twice in a row; in between it is drawn asking
// (itemLabel). The menus draw only when something changed; they
// need a current OpenGL context while active (the font is referenced then).
class MenuScreenState : public Screen {
  public:
    // itemAtHeight's answer for a height with no item.
    static constexpr int32_t NO_ITEM = -2;

    static std::unique_ptr<MenuScreenState> create(GameSession* session);
    explicit MenuScreenState(GameSession* session);
    MenuScreenState(const MenuScreenState&) = delete;
    MenuScreenState& operator=(const MenuScreenState&) = delete;
    ~MenuScreenState() override = default;

    void activate() override;
    void deactivate() override;
    // Acts on item `index`; -1 means "back". Nothing here.
    virtual void selectItem(int32_t index);
    // Chooses item `index` as the player does: an item that needs confirmation is armed by the
    // first choice (the selection moves to it) and acts on the second; others act at once.
    void chooseItem(int32_t index);

    // Kept across activations unless a menu says otherwise.
    int32_t selectedIndex = 0;
    int32_t itemCount = 0;
    // The window lost the focus; cleared on activation.
    bool backgrounded = false;

  protected:
    // Whether item `index` acts only when chosen twice in a row. None does here.
    virtual bool itemNeedsConfirmation(int32_t index) const;
    // The item Escape and "special" choose: -1 ("back") here.
    virtual int32_t backItem() const;
    // The text to draw for item `index`: `text`, or its question while it waits for the second
    // choice.
    std::string itemLabel(int32_t index, const std::string& text) const;
    // Moves the selection by `step` items, wrapping around, with its sound.
    void moveSelection(int32_t step);

    // Clears the window and sets the menus' projection: x from -aspect to aspect, y from -1 to
    // 1, identity model-view.
    static void beginDrawing();
    // Draws the menu (called for "draw"); the base only clears the window.
    virtual void draw();
    // The item at click height `y` (-1 at the bottom of the window, 1 at the top), or NO_ITEM.
    virtual int32_t itemAtHeight(float y) const;
    // "mouse_down": a click of button 0 chooses the item at its height, without moving the
    // selection.
    virtual bool mouseDown(Atom eventID, void* eventData);
    // The move to another screen, by the transition's name, handing on `outcome`.
    void transition(const char* name, std::any outcome = {});

    GameSession* session;
    ItemConfirmation confirmation;
    // Null while inactive, or when the font failed to load.
    GLBitmapFont* font = nullptr;

  private:
    bool drawEvent(Atom eventID, void* eventData);
    bool actionDown(Atom eventID, void* eventData);
    bool keyDown(Atom eventID, void* eventData);
    bool keyUp(Atom eventID, void* eventData);
    bool keyModifiersChanged(Atom eventID, void* eventData);
    bool gamepadButtonDown(Atom eventID, void* eventData);
    bool gamepadButtonUp(Atom eventID, void* eventData);
    bool gamepadAxisMove(Atom eventID, void* eventData);
    bool windowBackgrounded(Atom eventID, void* eventData);
    bool windowForegrounded(Atom eventID, void* eventData);
};
