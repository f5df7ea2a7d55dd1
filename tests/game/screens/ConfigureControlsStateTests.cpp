#include <gtest/gtest.h>
#include <linux/input.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "FakeGamepadDevices.h"
#include "ScreenTestFixture.h"
#include "game/screens/ConfigureControlsState.h"
#include "shell/Gamepad.h"
#include "shell/Shell.h"
#include "shell/Target.h"

namespace {

constexpr uint32_t USAGE_RETURN = 40;
constexpr uint32_t USAGE_ESCAPE = 41;
constexpr uint32_t USAGE_SPACEBAR = 44;
constexpr uint32_t USAGE_F5 = 62;
constexpr uint32_t USAGE_RIGHT_ARROW = 79;
constexpr uint32_t USAGE_LEFT_ARROW = 80;
constexpr uint32_t USAGE_DOWN_ARROW = 81;
constexpr uint32_t USAGE_UP_ARROW = 82;
constexpr uint32_t USAGE_DELETE = 42;

constexpr uint16_t VENDOR = 0x1234;
constexpr uint16_t PRODUCT = 0x5678;

using Sounds = std::vector<std::string>;
using Names = std::vector<std::string>;

const Atom LEFT = Atom::fromString("left");
const Atom RIGHT = Atom::fromString("right");
const Atom ATTACK = Atom::fromString("attack");

// Twelve buttons and two axes.
FakeDeviceDescription twelveButtonPad(const std::string& name) {
    FakeDeviceDescription pad = FakeDeviceFolder::gamepad(name, VENDOR, PRODUCT);
    pad.keys.clear();
    for (unsigned button = 0; button < 12; button++) {
        pad.keys.insert(BTN_GAMEPAD + button);
    }
    return pad;
}

class ConfigureControlsTest : public ScreenTest {
  protected:
    void TearDown() override {
        // The strips go before the devices they show.
        if (surface != nullptr) {
            leaveCurrentScreen();
        }
        if (gamepadsStarted_) {
            shutDownGamepadDriver();
        }
        ScreenTest::TearDown();
    }

    // Starts the gamepad driver on the fake folder, delivering through the application target.
    void startGamepads() {
        Shell::cancelTimer(Target::startGamepads(&folder));
        gamepadsStarted_ = true;
    }

    ConfigureControlsState* showControls() {
        return show(ConfigureControlsState::create(session.get()), {"done"});
    }

    // A click at (x, y) in the projection's coordinates.
    void clickAt(float x, float y) {
        float aspect = static_cast<float>(WINDOW_WIDTH) / WINDOW_HEIGHT;
        click((x + aspect) / 2.0f * WINDOW_HEIGHT, (1.0f - y) / 2.0f * WINDOW_HEIGHT);
    }
    void clickActionBox(int index) {
        float aspect = static_cast<float>(WINDOW_WIDTH) / WINDOW_HEIGHT;
        clickAt((index + 0.5f) * 2.0f * aspect / 7.0f - aspect, 0.85f);
    }
    // A click at `position` (view units) along strip `strip`.
    void clickStrip(const ConfigureControlsState& screen, size_t strip, float position) {
        float aspect = static_cast<float>(WINDOW_WIDTH) / WINDOW_HEIGHT;
        float top = 0.0f;
        for (size_t index = 0; index < strip; index++) {
            float scale = 2.0f * aspect / screen.detailViews[index]->width;
            top -= scale * GamepadDetailView::HEIGHT + 0.03125f;
        }
        float scale = 2.0f * aspect / screen.detailViews[strip]->width;
        clickAt(position * scale - aspect, top - scale * GamepadDetailView::HEIGHT / 2.0f);
    }

    // Pixels of `color` in the line of the action names, inside the boxes' frames.
    int countInNames(Rgba color) const {
        const float namesY = 0.853515625f;
        const float namesSize = 0.04296875f;
        std::vector<uint8_t> pixels = surface->readPixels();
        int found = 0;
        for (int y = rowAt(namesY); y < rowAt(namesY + namesSize); y++) {
            for (int box = 0; box < 7; box++) {
                for (int x = box * WINDOW_WIDTH / 7 + 10; x < (box + 1) * WINDOW_WIDTH / 7 - 10;
                     x++) {
                    const uint8_t* p = &pixels[(static_cast<size_t>(y) * WINDOW_WIDTH + x) * 4];
                    bool near = true;
                    for (int channel = 0; channel < 3; channel++) {
                        near = near && std::abs(p[channel] - color[channel]) < 40;
                    }
                    found += near ? 1 : 0;
                }
            }
        }
        return found;
    }

    FakeDeviceFolder folder;

  private:
    bool gamepadsStarted_ = false;
};

TEST(ConfigureControlsKeyNames, NamesEveryKeyTheWayPlayersKnowThem) {
    const std::pair<uint32_t, const char*> cases[] = {
        {4, "A"},
        {29, "Z"},
        {30, "1"},
        {38, "9"},
        {39, "0"},
        {40, "Enter"},
        {44, "Spacebar"},
        {49, "\\"},
        {50, "unknown key"},
        {52, "\""},
        {53, "~"},
        {56, "/"},
        {57, "unknown key"},
        {58, "F1"},
        {62, "F5"},
        {69, "F12"},
        {70, "unknown key"},
        {72, "unknown key"},
        {73, "Insert"},
        {76, "Forward delete"},
        {80, "Left arrow"},
        {82, "Up arrow"},
        {88, "Keypad enter"},
        {89, "Keypad 1"},
        {98, "Keypad 0"},
        {99, "Keypad ."},
        {100, "unknown key"},
        {102, "unknown key"},
        {103, "Keypad ="},
        {104, "F13"},
        {106, "F15"},
        {0, "unknown key"},
        {3, "unknown key"},
        {107, "unknown key"},
        {223, "unknown key"},
        {224, "Left control"},
        {225, "Left shift"},
        {226, "Left alt"},
        {227, "Left logo"},
        {228, "Right control"},
        {229, "Right shift"},
        {230, "Right alt"},
        {231, "Right logo"},
        {232, "unknown key"},
        {0xffffffff, "unknown key"},
    };
    for (auto [keyCode, name] : cases) {
        EXPECT_STREQ(ConfigureControlsState::keyName(keyCode), name) << keyCode;
    }
}

TEST_F(ConfigureControlsTest, BindsAKeyAndLightsTheActionWhileItIsHeld) {
    auto* controls = showControls();
    clickActionBox(0);
    EXPECT_EQ(controls->selectedAction, 0);
    EXPECT_EQ(soundsDuring([&] { keyDown(USAGE_F5); }), Sounds{"dash"});
    EXPECT_EQ(controls->statusMessage, "Left bound to F5");
    EXPECT_EQ(controls->selectedAction, ConfigureControlsState::NO_ACTION);
    EXPECT_TRUE(session->inputMap->isKeyBound(LEFT, USAGE_F5));
    // The new binding works at once.
    EXPECT_TRUE(session->inputController->isActionTriggered(LEFT));

    // The action names are one line across the top; only "Left" is lit, in orange.
    draw();
    EXPECT_GT(countInNames(ORANGE_PIXEL), 0);
    keyUp(USAGE_F5);
    draw();
    EXPECT_EQ(countInNames(ORANGE_PIXEL), 0);
    // Being bound: green, and yellow while triggered too.
    clickActionBox(0);
    draw();
    EXPECT_GT(countInNames(GREEN_PIXEL), 0);
    EXPECT_EQ(countInNames(YELLOW_PIXEL), 0);
    session->inputController->triggerAction(LEFT);
    draw();
    EXPECT_GT(countInNames(YELLOW_PIXEL), 0);
}

TEST_F(ConfigureControlsTest, PressingABoundKeyUnbindsIt) {
    auto* controls = showControls();
    clickActionBox(4);
    EXPECT_EQ(soundsDuring([&] { pressKey(USAGE_SPACEBAR); }), Sounds{"sword_swing"});
    EXPECT_EQ(controls->statusMessage, "Attack unbound from Spacebar");
    EXPECT_FALSE(session->inputMap->isKeyBound(ATTACK, USAGE_SPACEBAR));
    EXPECT_EQ(controls->selectedAction, ConfigureControlsState::NO_ACTION);

    // Without a selection keys only drive the controller.
    size_t bindings = session->inputMap->keyboardBindings.size();
    EXPECT_EQ(soundsDuring([&] { keyDown(USAGE_F5); }), Sounds{});
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), bindings);
    EXPECT_EQ(controls->statusMessage, "Attack unbound from Spacebar");
}

TEST_F(ConfigureControlsTest, ListsWhatIsBoundUnderEachBoxAndWarnsWhenNothingIs) {
    auto* controls = showControls();
    bool usable = false;
    EXPECT_EQ(controls->boundControlNames(4, &usable), (Names{"Spacebar", "Z", "/"}));
    EXPECT_TRUE(usable);

    // Small text is mostly edges blended with the black background, so pixels are told by
    // their hue: the list's grey, or the warning colour's red.
    auto grey = [](const uint8_t* p) {
        return p[0] > 48 && std::abs(p[0] - p[1]) < 16 && std::abs(p[1] - p[2]) < 16;
    };
    auto red = [](const uint8_t* p) { return p[0] > 48 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
    // Pixels that `match` takes in the column of box `box`, from height `bottom` to `top`.
    auto count = [&](int box, float bottom, float top, auto match) {
        std::vector<uint8_t> pixels = surface->readPixels();
        int found = 0;
        for (int y = rowAt(bottom); y < rowAt(top); y++) {
            for (int x = box * WINDOW_WIDTH / 7; x < (box + 1) * WINDOW_WIDTH / 7; x++) {
                found += match(&pixels[(static_cast<size_t>(y) * WINDOW_WIDTH + x) * 4]) ? 1 : 0;
            }
        }
        return found;
    };
    // Under the box, down to the binding message; and the action's name inside it.
    auto underBox = [&](int box, auto match) { return count(box, 0.61f, 0.78f, match); };
    auto nameOfBox = [&](int box, auto match) { return count(box, 0.85f, 0.9f, match); };
    draw();
    for (int box = 0; box < 7; box++) {
        EXPECT_GT(underBox(box, grey), 4) << box;
        EXPECT_EQ(underBox(box, red), 0) << box;
        EXPECT_EQ(nameOfBox(box, red), 0) << box;
    }

    // "P" was pause's only key: unbinding it leaves "Pause" and "not bound" in the warning
    // colour, at once and in its column only.
    clickActionBox(6);
    pressKey(19);
    EXPECT_EQ(controls->statusMessage, "Pause unbound from P");
    EXPECT_EQ(controls->boundControlNames(6, &usable), Names{});
    EXPECT_FALSE(usable);
    draw();
    EXPECT_GT(underBox(6, red), 4);
    EXPECT_EQ(underBox(6, grey), 0);
    EXPECT_GT(nameOfBox(6, red), 4);
    for (int box = 0; box < 6; box++) {
        EXPECT_EQ(underBox(box, red) + nameOfBox(box, red), 0) << box;
    }
    // A binding on a pad that is not plugged in is listed, but cannot pause the game yet.
    session->inputMap->bindButton(Atom::fromString("pause"), VENDOR, PRODUCT, 7);
    EXPECT_EQ(controls->boundControlNames(6, &usable), Names{"unplugged gamepad button 8"});
    EXPECT_FALSE(usable);
    draw();
    EXPECT_GT(underBox(6, red), 4);

    // Binding a key ends the warning.
    clickActionBox(6);
    pressKey(USAGE_F5);
    EXPECT_EQ(controls->boundControlNames(6, &usable), (Names{"F5", "unplugged gamepad button 8"}));
    EXPECT_TRUE(usable);
    draw();
    EXPECT_EQ(underBox(6, red) + nameOfBox(6, red), 0);
    EXPECT_GT(underBox(6, grey), 4);
}

TEST_F(ConfigureControlsTest, ASecondClickOnABoxDeselectsIt) {
    auto* controls = showControls();
    clickActionBox(6);
    pressKey(USAGE_F5);
    EXPECT_EQ(controls->statusMessage, "Pause bound to F5");
    for (int expected : {6, ConfigureControlsState::NO_ACTION, 2}) {
        clickActionBox(expected == ConfigureControlsState::NO_ACTION ? 6 : expected);
        EXPECT_EQ(controls->selectedAction, expected);
        EXPECT_EQ(controls->statusMessage, "");
    }
}

TEST_F(ConfigureControlsTest, LeavingSavesTheBindings) {
    bool bound = false;
    // "Done" by the keys (up from the actions wraps round to it), Escape, a click along the
    // bottom.
    for (auto leave : {std::function<void()>([&] {
                           pressKey(USAGE_UP_ARROW);
                           pressKey(USAGE_RETURN);
                       }),
                       std::function<void()>([&] { pressKey(USAGE_ESCAPE); }),
                       std::function<void()>([&] { clickAt(1.5f, -0.7f); })}) {
        showControls();
        // Each round flips the binding of F5 to "right".
        clickActionBox(1);
        pressKey(USAGE_F5);
        bound = !bound;
        EXPECT_EQ(GameSession::create()->inputMap->isKeyBound(RIGHT, USAGE_F5), !bound);
        const Sounds sounds = soundsDuring(leave);
        EXPECT_EQ(sounds.back(), "menu_back");
        EXPECT_EQ(transitionTaken(), "done");
        // The next start uses the saved bindings.
        EXPECT_EQ(GameSession::create()->inputMap->isKeyBound(RIGHT, USAGE_F5), bound);
    }
}

TEST_F(ConfigureControlsTest, WithoutAGamepadClicksBelowTheMiddleDoNothing) {
    auto* controls = showControls();
    EXPECT_TRUE(controls->detailViews.empty());
    clickActionBox(3);
    clickAt(0.0f, -0.1f);
    EXPECT_EQ(controls->selectedAction, 3);
    EXPECT_EQ(controls->statusMessage, "");
    draw();
    // "Connect a USB gamepad to configure it."
    EXPECT_GT(countInLine(-0.03125f, 0.0625f, WHITE_PIXEL), 20);
}

// A key does one thing: bound to a second action it leaves the first, and the message says so.
TEST_F(ConfigureControlsTest, AKeyBoundToASecondActionSaysWhichLostIt) {
    constexpr uint32_t USAGE_W = 26;
    const Atom up = Atom::fromString("up");
    ASSERT_TRUE(session->inputMap->isKeyBound(up, USAGE_W));
    auto* controls = showControls();
    clickActionBox(4);  // Attack
    keyDown(USAGE_W);
    keyUp(USAGE_W);
    EXPECT_EQ(controls->statusMessage, "Attack bound to W, which Up no longer has");
    EXPECT_TRUE(session->inputMap->isKeyBound(ATTACK, USAGE_W));
    EXPECT_FALSE(session->inputMap->isKeyBound(up, USAGE_W));
    EXPECT_FALSE(session->inputController->isActionTriggered(up));
    // A key no other action has says nothing more.
    clickActionBox(4);
    keyDown(USAGE_F5);
    EXPECT_EQ(controls->statusMessage, "Attack bound to F5");
}

TEST_F(ConfigureControlsTest, BindsGamepadButtonsAndAxisDirections) {
    folder.plug("event0", twelveButtonPad("first"));
    folder.plug("event1", twelveButtonPad("second of the same model"));
    startGamepads();
    auto* controls = showControls();
    ASSERT_EQ(controls->detailViews.size(), 2u);
    ASSERT_EQ(controls->detailViews[0]->device->numButtons, 12u);
    ASSERT_EQ(controls->detailViews[0]->device->numAxes, 2u);

    // The third button cell of the first pad.
    clickActionBox(0);
    EXPECT_EQ(soundsDuring([&] { clickStrip(*controls, 0, 2.5f * 0.0390625f); }), Sounds{"dash"});
    EXPECT_EQ(controls->statusMessage, "Left bound to the C button of first");
    EXPECT_TRUE(session->inputMap->isButtonBound(LEFT, VENDOR, PRODUCT, 2));
    EXPECT_EQ(controls->selectedAction, ConfigureControlsState::NO_ACTION);

    // The left half of the first axis, on the second pad: the pads share their bindings and the
    // message names the first of them.
    const float firstAxis = 12 * 0.0390625f;
    clickActionBox(1);
    clickStrip(*controls, 1, firstAxis + 0.25f * 0.1015625f);
    EXPECT_EQ(controls->statusMessage, "Right bound to the left stick left of first");
    const InputMap::GamepadMap* map = session->inputMap->gamepadMap(VENDOR, PRODUCT);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->axisBindings.size(), 1u);
    EXPECT_EQ(map->axisBindings[0].axisID, 0u);
    EXPECT_FLOAT_EQ(map->axisBindings[0].triggerThreshold, -0.5f);
    EXPECT_FLOAT_EQ(map->axisBindings[0].releaseThreshold, -0.375f);

    // The same axis again, either half: unbound.
    clickActionBox(1);
    clickStrip(*controls, 0, firstAxis + 0.75f * 0.1015625f);
    EXPECT_EQ(controls->statusMessage, "Right unbound from the left stick across of first");
    EXPECT_FALSE(session->inputMap->isAxisBound(RIGHT, VENDOR, PRODUCT, 0));
    // The right half of the second axis binds its positive direction.
    clickActionBox(1);
    clickStrip(*controls, 0, firstAxis + 1.75f * 0.1015625f);
    EXPECT_EQ(controls->statusMessage, "Right bound to the left stick down of first");

    // Under the boxes the pad bindings follow the keys, named as in the messages.
    bool usable = false;
    EXPECT_EQ(controls->boundControlNames(0, &usable),
              (Names{"Left arrow", "A", "gamepad 1 C button"}));
    EXPECT_EQ(controls->boundControlNames(1, &usable),
              (Names{"Right arrow", "D", "gamepad 1 left stick down"}));

    // A click in the gap between the strips does nothing.
    clickActionBox(0);
    float aspect = static_cast<float>(WINDOW_WIDTH) / WINDOW_HEIGHT;
    float stripHeight = 2.0f * aspect / controls->detailViews[0]->width * GamepadDetailView::HEIGHT;
    clickAt(0.0f, -stripHeight - 0.015625f);
    EXPECT_EQ(controls->selectedAction, 0);
    EXPECT_EQ(controls->statusMessage, "");
    EXPECT_FALSE(session->inputMap->isButtonBound(LEFT, VENDOR, PRODUCT, 0));
}

TEST_F(ConfigureControlsTest, StripsFollowPadsComingAndGoingAndShowThemLive) {
    startGamepads();
    auto* controls = showControls();
    EXPECT_TRUE(controls->detailViews.empty());
    std::shared_ptr<FakeInputDevice> pad = folder.plug("event3", twelveButtonPad("late"));
    ASSERT_TRUE(pollGamepadsUntil([&] { return controls->detailViews.size() == 1; }));

    // The strip lies just below the middle of the window; a pressed button lights up there.
    float aspect = static_cast<float>(WINDOW_WIDTH) / WINDOW_HEIGHT;
    float stripHeight = 2.0f * aspect / controls->detailViews[0]->width * GamepadDetailView::HEIGHT;
    auto litInStrip = [&] {
        draw();
        return countPixels(*surface, rowAt(-stripHeight), rowAt(0.0f), ORANGE_PIXEL);
    };
    int idle = litInStrip();
    pad->send(EV_KEY, BTN_GAMEPAD, 1);
    ASSERT_TRUE(
        pollGamepadsUntil([&] { return controls->detailViews[0]->device->buttonStates[0]; }));
    EXPECT_GT(litInStrip(), idle);

    folder.unplug("event3");
    ASSERT_TRUE(pollGamepadsUntil([&] { return controls->detailViews.empty(); }));
    EXPECT_EQ(litInStrip(), 0);
}

TEST(GamepadDetailViewElements, MapsPositionsAlongTheStrip) {
    GamepadDevice pad;
    pad.numButtons = 3;
    pad.numAxes = 2;
    GamepadDevice axesOnly;
    axesOnly.numAxes = 2;
    struct Case {
        const GamepadDevice* device;
        float x;
        bool isAxis;
        uint32_t index;
        int32_t direction;
    };
    const float axes = 3 * 0.0390625f;
    const Case cases[] = {
        {&pad, -1.0f, false, 0, 0},
        {&pad, 0.0f, false, 0, 0},
        {&pad, 0.0390625f, false, 1, 0},
        {&pad, axes - 0.001f, false, 2, 0},
        {&pad, axes, true, 0, -1},
        {&pad, axes + 0.06f, true, 0, 1},
        {&pad, axes + 0.1015625f + 0.01f, true, 1, -1},
        {&pad, 5.0f, false, 2, 0},
        {&axesOnly, -1.0f, true, 0, -1},
        {&axesOnly, 0.2f, true, 1, 1},
        {&axesOnly, 5.0f, true, 1, 1},
    };
    // Geometry only: no buffers are drawn, but the view makes them, so it needs OpenGL.
    OffscreenSurface* surface = nullptr;
    REQUIRE_GL_SURFACE(surface);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        auto view = GamepadDetailView::create(c.device);
        GamepadDetailView::MappableElement element = view->mappableElementAtPosition(c.x);
        EXPECT_EQ(element.isAxis, c.isAxis);
        EXPECT_EQ(element.index, c.index);
        if (c.isAxis) {
            EXPECT_EQ(element.direction, c.direction);
        }
    }
    EXPECT_FLOAT_EQ(GamepadDetailView(&pad).width, 3 * 0.0390625f + 0.0078125f + 2 * 0.1015625f);
}

}  // namespace

namespace {

TEST_F(ConfigureControlsTest, KeysAloneBindCancelClearAndRestoreTheDefaults) {
    auto* controls = showControls();
    EXPECT_EQ(controls->focus, 0);
    // The arrows move the focus, once per press although they are bound to directions.
    pressKey(USAGE_RIGHT_ARROW);
    pressKey(USAGE_RIGHT_ARROW);
    pressKey(USAGE_LEFT_ARROW);
    EXPECT_EQ(controls->focus, 1);
    pressKey(USAGE_RETURN);
    EXPECT_EQ(controls->selectedAction, 1);
    // While binding, an arrow is a key to bind like any other.
    EXPECT_EQ(soundsDuring([&] { pressKey(USAGE_F5); }), Sounds{"dash"});
    EXPECT_EQ(controls->statusMessage, "Right bound to F5");
    EXPECT_TRUE(session->inputMap->isKeyBound(RIGHT, USAGE_F5));
    EXPECT_EQ(controls->selectedAction, ConfigureControlsState::NO_ACTION);
    EXPECT_EQ(controls->focus, 1);

    // Escape while binding cancels the binding only: the screen stays, nothing changes.
    const size_t keyBindings = session->inputMap->keyboardBindings.size();
    pressKey(USAGE_RETURN);
    EXPECT_EQ(controls->selectedAction, 1);
    pressKey(USAGE_ESCAPE);
    EXPECT_EQ(controls->selectedAction, ConfigureControlsState::NO_ACTION);
    EXPECT_EQ(controls->statusMessage, "Binding cancelled");
    EXPECT_EQ(transitionTaken(), "");
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), keyBindings);
    draw();

    // Delete clears the focused action.
    bool usable = true;
    pressKey(USAGE_DELETE);
    EXPECT_EQ(controls->boundControlNames(1, &usable), Names{});
    EXPECT_FALSE(usable);
    EXPECT_EQ(controls->statusMessage, "Every binding of Right cleared");
    // "Clear Left" on the row below clears the action focused last.
    pressKey(USAGE_LEFT_ARROW);
    pressKey(USAGE_DOWN_ARROW);
    EXPECT_EQ(controls->focus, ConfigureControlsState::FOCUS_CLEAR);
    pressKey(USAGE_RETURN);
    EXPECT_EQ(controls->boundControlNames(0, &usable), Names{});

    // "Restore defaults" asks first, then brings back the keys of a first start.
    pressKey(USAGE_RIGHT_ARROW);
    EXPECT_EQ(controls->focus, ConfigureControlsState::FOCUS_RESTORE_DEFAULTS);
    pressKey(USAGE_RETURN);
    EXPECT_EQ(controls->boundControlNames(0, &usable), Names{});
    draw();
    pressKey(USAGE_RETURN);
    EXPECT_EQ(controls->statusMessage, "Default controls restored");
    EXPECT_EQ(controls->boundControlNames(0, &usable), (Names{"Left arrow", "A"}));
    EXPECT_EQ(controls->boundControlNames(1, &usable), (Names{"Right arrow", "D"}));
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), 15u);

    // Escape when not binding leaves, saving.
    pressKey(USAGE_ESCAPE);
    EXPECT_EQ(transitionTaken(), "done");
    EXPECT_FALSE(GameSession::create()->inputMap->isKeyBound(RIGHT, USAGE_F5));
}

TEST_F(ConfigureControlsTest, APadAloneChoosesAndBindsItsOwnButtonsAndAxes) {
    session->watchGamepads(manager->eventDispatcher);
    std::vector<RealPad> pads = realPads();
    const RealPad& xbox = pads[0];
    std::shared_ptr<FakeInputDevice> pad = folder.plug("event0", xbox.description);
    startGamepads();
    auto* controls = showControls();
    ASSERT_EQ(controls->detailViews.size(), 1u);
    const GamepadDevice& device = *controls->detailViews[0]->device;
    auto send = [&](unsigned type, unsigned code, int32_t value) {
        pad->send(type, code, value);
        pad->send(EV_SYN, SYN_REPORT, 0);
    };
    // Everything sent so far has arrived once a small nudge of the right stick's y has (the
    // stick's axis 5, never pushed far enough to bind).
    int32_t nudge = 0;
    auto settle = [&] {
        nudge += 100;
        send(EV_ABS, ABS_RY, nudge);
        const float expected = (static_cast<float>(nudge) + 32768.0f) / 65535.0f * 2.0f - 1.0f;
        EXPECT_TRUE(
            pollGamepadsUntil([&] { return std::fabs(device.axisStates[4] - expected) < 1e-4f; }));
    };
    // The d-pad moves the focus to "Right", the south button starts binding it.
    send(EV_ABS, ABS_HAT0X, 1);
    send(EV_ABS, ABS_HAT0X, 0);
    send(EV_KEY, BTN_SOUTH, 1);
    settle();
    EXPECT_EQ(controls->focus, 1);
    EXPECT_EQ(controls->selectedAction, 1);
    // Held, the button that started the binding does not bind itself, even repeated.
    send(EV_KEY, BTN_SOUTH, 2);
    send(EV_KEY, BTN_SOUTH, 0);
    settle();
    EXPECT_EQ(controls->selectedAction, 1);
    // The east button is bound.
    send(EV_KEY, BTN_EAST, 1);
    send(EV_KEY, BTN_EAST, 0);
    settle();
    EXPECT_EQ(controls->statusMessage, "Right bound to the east button of Microsoft X-Box 360 pad");
    EXPECT_TRUE(session->inputMap->isButtonBound(RIGHT, device.vendorID, device.productID, 1));
    // The right stick pushed left, bound as that direction.
    send(EV_KEY, BTN_SOUTH, 1);
    send(EV_KEY, BTN_SOUTH, 0);
    send(EV_ABS, ABS_RX, -32768);
    send(EV_ABS, ABS_RX, 0);
    settle();
    EXPECT_EQ(controls->statusMessage,
              "Right bound to the right stick left of Microsoft X-Box 360 pad");
    // The defaults changed, so now they are stored, with the player's additions.
    pressKey(USAGE_ESCAPE);
    EXPECT_EQ(transitionTaken(), "done");
    std::unique_ptr<GameSession> next = GameSession::create();
    const InputMap::GamepadMap* stored =
        next->inputMap->gamepadMap(device.vendorID, device.productID);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(next->inputMap->isButtonBound(ATTACK, device.vendorID, device.productID, 0));
    EXPECT_TRUE(next->inputMap->isButtonBound(RIGHT, device.vendorID, device.productID, 1));
    EXPECT_TRUE(next->inputMap->isAxisBound(RIGHT, device.vendorID, device.productID, 3));
}

}  // namespace
