#include <gtest/gtest.h>

#include "ScreenTestFixture.h"
#include "game/screens/ChooseClassState.h"
#include "game/screens/InstructionsState.h"
#include "game/screens/PreferencesState.h"
#include "game/screens/SplashScreenState.h"
#include "game/screens/WinGameState.h"
#include "input/InputSession.h"

namespace {

constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;
constexpr uint32_t KEY_SPACE = 44;
constexpr uint32_t KEY_DOWN_ARROW = 81;
constexpr uint32_t KEY_UP_ARROW = 82;

using Sounds = std::vector<std::string>;

using MenuTest = ScreenTest;

TEST_F(MenuTest, UpAndDownWrapAroundThroughThePlayersBindings) {
    auto* splash = show(SplashScreenState::create(session.get()), {});
    EXPECT_EQ(splash->selectedIndex, 0);
    // Up from "Start game" is "Quit", down from "Quit" is "Start game": the arrow keys reach the
    // menu as the actions they are bound to.
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_UP_ARROW); }), Sounds{"menu_select"});
    EXPECT_EQ(splash->selectedIndex, 3);
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_DOWN_ARROW); }), Sounds{"menu_select"});
    EXPECT_EQ(splash->selectedIndex, 0);
    // A key of the player's own choosing works as well.
    session->inputMap->bindKey(Atom::fromString("down"), 10);
    pressKey(10);
    EXPECT_EQ(splash->selectedIndex, 1);
    EXPECT_EQ(transitionTaken(), "");

    // With one item nothing moves and nothing sounds.
    auto win = WinGameState::create(session.get());
    manager->addScreen(win.get());
    manager->setScreen(win.get());
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_UP_ARROW); }), Sounds{});
    EXPECT_EQ(win->selectedIndex, 0);
    manager->setScreen(splash);
}

TEST_F(MenuTest, SplashItemsLeadOnWithTheirSounds) {
    struct Case {
        int32_t item;
        const char* transition;
    };
    for (Case c : {Case{0, "start_game"}, {1, "instructions"}, {2, "preferences"}}) {
        SCOPED_TRACE(c.transition);
        auto* splash = show(SplashScreenState::create(session.get()),
                            {"start_game", "instructions", "preferences", "start_playback"});
        session->instructionsBeforeGame = true;
        splash->selectedIndex = c.item;
        EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
        EXPECT_EQ(transitionTaken(), c.transition);
        // Reached from the splash menu, the instructions lead back to it.
        EXPECT_EQ(session->instructionsBeforeGame, c.item != 1);
    }
    // "attack" chooses too.
    auto* splash = show(SplashScreenState::create(session.get()), {"preferences"});
    splash->selectedIndex = 2;
    pressKey(KEY_SPACE);
    EXPECT_EQ(transitionTaken(), "preferences");
}

TEST_F(MenuTest, SplashClicksChooseByHeight) {
    struct Case {
        float height;
        const char* transition;
    };
    for (Case c : {Case{0.9f, ""},
                   {0.376f, ""},
                   {0.375f, "start_game"},
                   {0.2f, "start_game"},
                   {0.0f, "instructions"},
                   {-0.2f, "preferences"}}) {
        SCOPED_TRACE(c.height);
        auto* splash = show(SplashScreenState::create(session.get()),
                            {"start_game", "instructions", "preferences"});
        clickAtHeight(c.height);
        EXPECT_EQ(transitionTaken(), c.transition);
        // Clicks do not move the selection.
        EXPECT_EQ(splash->selectedIndex, 0);
        // Other buttons do nothing.
    }
    show(SplashScreenState::create(session.get()), {"start_game"});
    clickAtHeight(0.2f, 2);
    EXPECT_EQ(transitionTaken(), "");
}

TEST_F(MenuTest, SplashQuitEndsTheProgramCleanly) {
    auto* splash = show(SplashScreenState::create(session.get()), {});
    EXPECT_EXIT(pressKey(KEY_ESCAPE), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(clickAtHeight(-0.9f), testing::ExitedWithCode(0), "");
    splash->selectedIndex = 3;
    EXPECT_EXIT(pressKey(KEY_RETURN), testing::ExitedWithCode(0), "");
}

TEST_F(MenuTest, StartGamePlaysBackARecordingWithItsClass) {
    struct Case {
        std::vector<uint8_t> startData;
        int32_t expectedClass;
    };
    for (const Case& c : {Case{{3, 0, 0, 0, 99}, 3}, Case{{4, 0, 0}, 1}, Case{{7, 0, 0, 0}, 1},
                          Case{{0xff, 0xff, 0xff, 0xff}, 1}}) {
        session->playerClass = 1;
        session->inputSession = std::make_unique<InputSession>();
        session->inputSession->replayStartData = c.startData;
        show(SplashScreenState::create(session.get()), {"start_game", "start_playback"});
        EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{});
        EXPECT_EQ(transitionTaken(), "start_playback");
        EXPECT_EQ(session->playerClass, c.expectedClass);
    }
}

TEST_F(MenuTest, ClassChoiceGoesThroughTheInstructionsOnlyTheFirstTime) {
    session->playerClass = 2;
    auto* choice =
        show(ChooseClassState::create(session.get()), {"continue", "back", "instructions"});
    // The class chosen last is preselected.
    EXPECT_EQ(choice->selectedIndex, 2);
    pressKey(KEY_DOWN_ARROW);
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
    EXPECT_EQ(transitionTaken(), "instructions");
    EXPECT_EQ(session->playerClass, 3);
    EXPECT_TRUE(session->instructionsBeforeGame);

    session->setBooleanPreference("seen_instructions", true);
    show(ChooseClassState::create(session.get()), {"continue", "back", "instructions"});
    EXPECT_EQ(soundsDuring([&] { clickAtHeight(0.7f); }), Sounds{});
    EXPECT_EQ(transitionTaken(), "continue");
    EXPECT_EQ(session->playerClass, 0);

    for (auto leave : {std::function<void()>([&] { pressKey(KEY_ESCAPE); }),
                       std::function<void()>([&] { clickAtHeight(-0.9f); })}) {
        show(ChooseClassState::create(session.get()), {"continue", "back"});
        EXPECT_EQ(soundsDuring(leave), Sounds{"menu_back"});
        EXPECT_EQ(transitionTaken(), "back");
        EXPECT_EQ(session->playerClass, 0);
    }
}

TEST_F(MenuTest, ClassChoiceClickBands) {
    session->setBooleanPreference("seen_instructions", true);
    for (auto [height, expected] : {std::pair{0.626f, 0},
                                    {0.625f, 1},
                                    {0.376f, 1},
                                    {0.3f, 2},
                                    {0.0f, 3},
                                    {-0.2f, 4},
                                    {-0.374f, 4}}) {
        SCOPED_TRACE(height);
        show(ChooseClassState::create(session.get()), {"continue"});
        clickAtHeight(height);
        EXPECT_EQ(transitionTaken(), "continue");
        EXPECT_EQ(session->playerClass, expected);
    }
}

TEST_F(MenuTest, InstructionsBeforeTheFirstGame) {
    session->instructionsBeforeGame = true;
    show(InstructionsState::create(session.get()), {"start_game", "back"});
    // On the way into a game there is no going back.
    pressKey(KEY_ESCAPE);
    clickAtHeight(0.0f);
    EXPECT_EQ(transitionTaken(), "");
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{});
    EXPECT_EQ(transitionTaken(), "start_game");
    EXPECT_TRUE(session->preferenceIsTrue("seen_instructions"));
    EXPECT_TRUE(GameSession::create()->preferenceIsTrue("seen_instructions"));
}

TEST_F(MenuTest, InstructionsFromTheSplashMenuGoBack) {
    for (auto leave : {std::function<void()>([&] { pressKey(KEY_ESCAPE); }),
                       std::function<void()>([&] { pressKey(KEY_RETURN); }),
                       std::function<void()>([&] { clickAtHeight(-0.7f); })}) {
        show(InstructionsState::create(session.get()), {"start_game", "back"});
        EXPECT_EQ(soundsDuring(leave), Sounds{"menu_back"});
        EXPECT_EQ(transitionTaken(), "back");
    }
    EXPECT_TRUE(GameSession::create()->preferenceIsTrue("seen_instructions"));
}

TEST_F(MenuTest, InstructionsNameTheKeysBoundNow) {
    auto* instructions = show(InstructionsState::create(session.get()), {"start_game", "back"});
    auto texts = [&] {
        std::vector<std::string> result;
        for (const InstructionsState::Line& line : instructions->lines()) {
            result.push_back(line.text);
        }
        return result;
    };
    const float attackY = 0.21875f;
    const float size = 0.0625f;
    EXPECT_EQ(texts(),
              (std::vector<std::string>{
                  "Move with arrow keys or W, A, S, D", "Attack with Spacebar, Z or /",
                  "Use special ability with V, X or .", "(spy, ranger, and duelist only)",
                  "Pause with P", "Pick up gems to open doors", "Pick up apples to heal yourself",
                  "Get to the end of the dungeon to win"}));
    draw();
    EXPECT_GT(countInLine(attackY, size, WHITE_PIXEL), 20);
    EXPECT_EQ(countPixels(*surface, 0, WINDOW_HEIGHT, WARNING_PIXEL), 0);

    // Rebound: F5 moves left too, the arrow keys no longer go up, nothing attacks.
    InputMap& map = *session->inputMap;
    map.bindKey(Atom::fromString("left"), 62);
    map.unbindKey(Atom::fromString("up"), 82);
    map.unbindAllKeysForAction(Atom::fromString("attack"));
    map.bindKey(Atom::fromString("special"), 44);
    std::vector<std::string> now = texts();
    EXPECT_EQ(now[0],
              "Move with W, Left arrow, Down arrow, Right arrow or A (left) or F5 (left) or S "
              "(down) or D (right)");
    EXPECT_EQ(now[1], "Attack: no key bound");
    EXPECT_EQ(now[2], "Use special ability with V, X, . or Spacebar");
    draw();
    EXPECT_GT(countInLine(attackY, size, WARNING_PIXEL), 20);
    EXPECT_EQ(countInLine(attackY, size, WHITE_PIXEL), 0);

    // A direction without a key is a warning too.
    map.unbindAllKeysForAction(Atom::fromString("down"));
    EXPECT_EQ(texts()[0],
              "Move with W (up) or Left arrow (left) or A (left) or F5 (left) or Right arrow "
              "(right) or D (right); no key for down");
    EXPECT_EQ(instructions->lines()[0].color.g, 0.25f);
}

TEST_F(MenuTest, PreferencesToggleAndSaveAtOnce) {
    auto* preferences =
        show(PreferencesState::create(session.get()), {"configure_controls", "done"});
    struct Case {
        int32_t item;
        const char* name;
        bool defaultValue;
    };
    for (Case c :
         {Case{0, "fullscreen", false}, {2, "play_music", true}, {1, "play_sound", true}}) {
        SCOPED_TRACE(c.name);
        preferences->selectedIndex = c.item;
        // The click sounds before the toggle, so switching the sound off is heard.
        EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
        EXPECT_EQ(session->preferenceIsTrue(c.name), !c.defaultValue);
        EXPECT_EQ(GameSession::create()->preferenceIsTrue(c.name), !c.defaultValue);
        EXPECT_EQ(transitionTaken(), "");
    }
    // Sound is off now.
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_UP_ARROW); }), Sounds{});
    EXPECT_EQ(preferences->selectedIndex, 0);
    clickAtHeight(0.2f);
    EXPECT_TRUE(GameSession::create()->preferenceIsTrue("play_sound"));

    clickAtHeight(-0.2f);
    EXPECT_EQ(transitionTaken(), "configure_controls");
}

TEST_F(MenuTest, PreferencesDoneStartsOverAtTheTop) {
    auto* preferences = show(PreferencesState::create(session.get()), {"done"});
    preferences->selectedIndex = 3;
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_ESCAPE); }), Sounds{"menu_back"});
    EXPECT_EQ(transitionTaken(), "done");
    EXPECT_EQ(preferences->selectedIndex, 0);
}

TEST_F(MenuTest, WinScreenReturnsOnAnyButton) {
    for (uint32_t button : {0u, 1u, 2u}) {
        show(WinGameState::create(session.get()), {"done"});
        EXPECT_EQ(soundsDuring([&] { clickAtHeight(0.9f, button); }), Sounds{});
        EXPECT_EQ(transitionTaken(), "done");
    }
    show(WinGameState::create(session.get()), {"done"});
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
    EXPECT_EQ(transitionTaken(), "done");
}

TEST_F(MenuTest, WinScreenCountsTheDeathsOfTheGameWon) {
    EXPECT_EQ(WinGameState::deathsLine(0), "Won without a single death");
    EXPECT_EQ(WinGameState::deathsLine(1), "1 death on the way");
    EXPECT_EQ(WinGameState::deathsLine(12), "12 deaths on the way");
    session->deathsInLastWin = 3;
    show(WinGameState::create(session.get()), {"done"});
    draw();
    // The line under "You win!".
    EXPECT_GT(countInLine(-0.3125f, 0.0625f, WHITE_PIXEL), 20);
}

TEST_F(MenuTest, MenusHoldTheFontOnlyWhileCurrent) {
    auto* splash = show(SplashScreenState::create(session.get()), {"preferences"});
    EXPECT_EQ(session->resourceManager->referenceCount("bitmapfont", "font.json"), 1u);
    splash->selectedIndex = 2;
    pressKey(KEY_RETURN);
    EXPECT_EQ(session->resourceManager->referenceCount("bitmapfont", "font.json"), 0u);
    // Nothing of the menu listens any more.
    EXPECT_EQ(manager->eventDispatcher.registrationCount(), 0u);
    EXPECT_EQ(session->inputController->eventDispatcher.registrationCount(), 0u);
}

}  // namespace

namespace {

TEST_F(MenuTest, ClassChoiceDrawsEveryTextInOneBatchWithTheSelectionInOrange) {
    session->playerClass = 1;
    show(ChooseClassState::create(session.get()), {});
    draw();
    // Ranger, name and description, is orange; the other classes and "Back" are white.
    EXPECT_GT(countInLine(0.5f, 0.09375f, ORANGE_PIXEL), 20);
    EXPECT_GT(countInLine(0.40625f, 0.046875f, ORANGE_PIXEL), 3);
    EXPECT_EQ(countInLine(0.5f, 0.09375f, WHITE_PIXEL), 0);
    for (float y : {0.75f, 0.0f, -0.75f}) {
        SCOPED_TRACE(y);
        EXPECT_GT(countInLine(y, 0.09375f, WHITE_PIXEL), 20);
        EXPECT_EQ(countInLine(y, 0.09375f, ORANGE_PIXEL), 0);
    }

    pressKey(KEY_DOWN_ARROW);
    pressKey(KEY_DOWN_ARROW);
    draw();
    EXPECT_EQ(countInLine(0.5f, 0.09375f, ORANGE_PIXEL), 0);
    EXPECT_GT(countInLine(0.0f, 0.09375f, ORANGE_PIXEL), 20);
}

TEST_F(MenuTest, PreferencesShowTheCurrentValues) {
    auto* preferences = show(PreferencesState::create(session.get()), {});
    draw();
    int widthOn = countInLine(0.1875f, 0.125f, WHITE_PIXEL);
    preferences->selectedIndex = 1;
    pressKey(KEY_RETURN);
    preferences->selectedIndex = 4;
    draw();
    // "Sound: OFF" is longer than "Sound: ON".
    EXPECT_GT(countInLine(0.1875f, 0.125f, WHITE_PIXEL), widthOn);
    EXPECT_EQ(countInLine(-0.8125f, 0.125f, WHITE_PIXEL), 0);
    EXPECT_GT(countInLine(-0.8125f, 0.125f, ORANGE_PIXEL), 20);
}

}  // namespace
