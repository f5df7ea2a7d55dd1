/*
 * Drives the splash, class choice, instructions, preferences and win screens with key presses and
 * clicks, and checks the sounds, transitions, selection, texts and pixels that result. A typical
 * test puts a screen up with show, sends input inside soundsDuring, then reads transitionTaken.
 * The screens of a test share one session, so a player class, preference or launch flag set for
 * one show is still there for the next. Pixel checks count colours in a line of the window and
 * need a draw after the last input. Tests of saving create a second GameSession and read the
 * preference back from it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ScreenTestFixture.h"
#include "audio/AudioManager.h"
#include "framework/IOUtilities.h"
#include "game/runs/GameSave.h"
#include "game/runs/RunArchive.h"
#include "game/screens/ChooseClassState.h"
#include "game/screens/InstructionsState.h"
#include "game/screens/PreferencesState.h"
#include "game/screens/SplashScreenState.h"
#include "game/screens/WinGameState.h"
#include "input/InputSession.h"
#include "serialization/JSONMembers.h"

namespace {

// These are the same codes that inputMap binds: below, 82 is taken off "up" and 44 is bound to
// "special", where the page then names it Spacebar.
constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;
constexpr uint32_t KEY_SPACE = 44;
constexpr uint32_t KEY_X = 27;
constexpr uint32_t KEY_DOWN_ARROW = 81;
constexpr uint32_t KEY_UP_ARROW = 82;

using Sounds = std::vector<std::string>;

using MenuTest = ScreenTest;

// The splash menu has items 0 to 4 here, so Up from 0 must give 4 and Down from 4 must give 0.
TEST_F(MenuTest, UpAndDownWrapAroundThroughThePlayersBindings) {
    auto* splash = show(SplashScreenState::create(session.get()), {});
    EXPECT_EQ(splash->selectedIndex, 0);
    // Up from "Start game" is "Quit", down from "Quit" is "Start game": the arrow keys reach the
    // menu as the actions they are bound to.
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_UP_ARROW); }), Sounds{"menu_select"});
    EXPECT_EQ(splash->selectedIndex, 4);
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_DOWN_ARROW); }), Sounds{"menu_select"});
    EXPECT_EQ(splash->selectedIndex, 0);
    // A key of the player's own choosing works as well.
    session->inputMap->bindKey(Atom::fromString("down"), 10);
    // The wrap left the selection on 0, so one press of the newly bound key must bring it to 1.
    pressKey(10);
    EXPECT_EQ(splash->selectedIndex, 1);
    EXPECT_EQ(transitionTaken(), "");

    // With one item nothing moves and nothing sounds.
    auto win = WinGameState::create(session.get());
    // The manager gets only a raw pointer here, and win belongs to the test body. The splash is
    // therefore made current again at the end, so that the current screen is not one that dies
    // with this scope.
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
    // The indices hold only while there is no saved game; with one, "Continue" takes item 0 and
    // "Start game" moves to 1.
    for (Case c :
         {Case{0, "start_game"}, {1, "instructions"}, {2, "preferences"}, {3, "records"}}) {
        SCOPED_TRACE(c.transition);
        // A new screen for each case, since the choice before has already left the last one.
        auto* splash =
            show(SplashScreenState::create(session.get()),
                 {"start_game", "instructions", "preferences", "records", "start_playback"});
        // Set to true before each choice so that the check below can tell the items apart: item 1
        // must clear it, and the other three must leave it alone.
        session->launch.instructionsBeforeGame = true;
        splash->selectedIndex = c.item;
        EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
        EXPECT_EQ(transitionTaken(), c.transition);
        // Reached from the splash menu, the instructions lead back to it.
        EXPECT_EQ(session->launch.instructionsBeforeGame, c.item != 1);
    }
    // "attack" chooses too.
    auto* splash = show(SplashScreenState::create(session.get()), {"preferences"});
    splash->selectedIndex = 2;
    // Space is one of the keys bound to "attack" by default, so this reaches the menu by another
    // action than Return does.
    pressKey(KEY_SPACE);
    EXPECT_EQ(transitionTaken(), "preferences");
}

// Clicks are mapped to items by height alone. The top edge of the list is inclusive: 0.375 already
// starts a game, while 0.376 is above the list and does nothing.
TEST_F(MenuTest, SplashClicksChooseByHeight) {
    struct Case {
        float height;
        const char* transition;
    };
    // Going down from 0.375, the sample heights meet the items in menu order. The band of "Quit"
    // is left out because it asks a question instead of leaving; the next test clicks it at -0.9.
    for (Case c : {Case{0.9f, ""},
                   {0.376f, ""},
                   {0.375f, "start_game"},
                   {0.2f, "start_game"},
                   {0.0f, "instructions"},
                   {-0.2f, "preferences"},
                   {-0.5f, "records"}}) {
        SCOPED_TRACE(c.height);
        auto* splash = show(SplashScreenState::create(session.get()),
                            {"start_game", "instructions", "preferences", "records"});
        clickAtHeight(c.height);
        EXPECT_EQ(transitionTaken(), c.transition);
        // Clicks do not move the selection.
        EXPECT_EQ(splash->selectedIndex, 0);
        // Other buttons do nothing.
    }
    show(SplashScreenState::create(session.get()), {"start_game"});
    // The second argument is the mouse button. The same height with the default button started a
    // game in the table above.
    clickAtHeight(0.2f, 2);
    EXPECT_EQ(transitionTaken(), "");
}

TEST_F(MenuTest, SplashQuitAsksThenEndsTheProgramCleanly) {
    auto* splash = show(SplashScreenState::create(session.get()), {});
    // Each way asks first, selecting "Quit", and ends the program when used again.
    const std::vector<std::function<void()>> ways = {
        [&] { pressKey(KEY_ESCAPE); }, [&] { clickAtHeight(-0.9f); }, [&] { pressKey(KEY_RETURN); },
        [&] { pressKey(KEY_X); },  // "special" goes back, as Escape does
    };
    for (size_t way = 0; way < ways.size(); way++) {
        SCOPED_TRACE(way);
        // Return acts on the selected item, so "Quit" has to be selected for that way to ask. The
        // other ways would select it themselves.
        splash->selectedIndex = 4;
        EXPECT_EQ(soundsDuring(ways[way]), Sounds{"menu_select"});
        EXPECT_EQ(splash->selectedIndex, 4);
        EXPECT_EQ(transitionTaken(), "");
        // EXPECT_EXIT runs the statement in a child process. The exit happens there, and in this
        // process the question is still open afterwards, which the next steps rely on.
        EXPECT_EXIT(ways[way](), testing::ExitedWithCode(0), "");
        // Moving away takes the question back.
        pressKey(KEY_UP_ARROW);
        // Up and Down end on "Quit" again, so only the question is gone. If it were still open,
        // the Return that follows would end the whole test program.
        pressKey(KEY_DOWN_ARROW);
        pressKey(KEY_RETURN);
        EXPECT_EQ(transitionTaken(), "");
        // That Return asked again; moving up withdraws the question so that the next way starts
        // without one.
        pressKey(KEY_UP_ARROW);
    }
    // Asking shows on the item.
    pressKey(KEY_ESCAPE);
    draw();
    // Counted while the question is on the item. The band from -0.8125, 0.125 high, is the line of
    // "Quit".
    const int asking = countInLine(-0.8125f, 0.125f, ORANGE_PIXEL);
    pressKey(KEY_UP_ARROW);
    pressKey(KEY_DOWN_ARROW);
    draw();
    // After Up and Down the item is still selected and orange, but bare. The question must have
    // more than twice the orange pixels of the plain label, so a mere change of colour would not
    // pass.
    EXPECT_GT(asking, countInLine(-0.8125f, 0.125f, ORANGE_PIXEL) * 2);
}

// With a saved game, "Continue" says what it continues, and "Start game" asks before it
// replaces it.
TEST_F(MenuTest, StartGameAsksBeforeItReplacesTheSavedGame) {
    const RunArchive archive = RunArchive::forThisUser();
    // The archive is prepared before the save is written into it; ASSERT stops the test here if
    // that fails, as nothing below makes sense without the file.
    ASSERT_EQ(archive.prepare(), 0);
    GameSave save;
    save.gameVersion = "test";
    save.runID = "20270101-000000";
    // Class 1 is shown as Ranger, and the room name "guard_corridor" as "Guard corridor".
    save.record.playerClass = 1;
    save.record.recording = save.runID + ".session";
    save.record.rooms = {{"entry_hall", 0}, {"guard_corridor", 7500}};
    // 7500 steps read as 1:02.50 on the menu, that is 62.5 seconds at 120 steps a second.
    save.record.steps = 7500;
    save.step = 7500;
    save.game = JSONNode(JSON_TYPE_OBJECT);
    JSONMembers::add(save.game, "current_room", JSONNode::makeString("guard_corridor"));
    // The save must be on disk before the splash screen is created, since the menu's labels depend
    // on it.
    ASSERT_EQ(replaceFileContents(archive.savePath(save.runID), save.toJSON()), 0);

    // With a save, "Continue" is put in front, so "Start game" is item 1 instead of 0.
    auto* splash = show(SplashScreenState::create(session.get()), {"start_game", "continue_game"});
    EXPECT_EQ(splash->labelOf(0), "Continue Ranger in Guard corridor, 1:02.50");
    splash->selectedIndex = 1;
    EXPECT_EQ(splash->labelOf(1), "Start game");
    // The first Return only changes the label into the question; the second, with the selection
    // unmoved, starts the game.
    pressKey(KEY_RETURN);
    EXPECT_EQ(transitionTaken(), "");
    EXPECT_EQ(splash->labelOf(1), "Replace the saved Ranger game in Guard corridor? Press again");
    pressKey(KEY_RETURN);
    EXPECT_EQ(transitionTaken(), "start_game");
    // The save is a file and outlives this test's objects. Left behind, it would shift the items
    // of any later splash menu that reads the same archive.
    std::filesystem::remove(archive.savePath(save.runID));
}

// Damaged best times are said on the menu, and kept beside before any run replaces them.
TEST_F(MenuTest, DamagedBestTimesAreSaidOnTheMenu) {
    const RunArchive archive = RunArchive::forThisUser();
    ASSERT_EQ(archive.prepare(), 0);
    // The text stops in the middle of a key, so it cannot be parsed as JSON, as with a write that
    // was cut short.
    ASSERT_EQ(replaceFileContents(archive.recordsPath(), "{\"format_version\": 1, \"cla"), 0);
    show(SplashScreenState::create(session.get()), {});
    ASSERT_EQ(session->notices.size(), 1u);
    EXPECT_NE(session->notices[0].find(archive.recordsPath() + ".bad"), std::string::npos)
        << session->notices[0];
    // The damaged file is copied and not moved: both paths exist and hold the same bytes.
    EXPECT_EQ(readFileSimple(archive.recordsPath() + ".bad"),
              readFileSimple(archive.recordsPath()));
    // Both files go, so that a later menu reading this archive finds no damage to report.
    std::filesystem::remove(archive.recordsPath());
    std::filesystem::remove(archive.recordsPath() + ".bad");
}

// The start-up's notices (a cut settings file gives one of three parts, one line each) are drawn
// under the lowest item, never into "Quit? Press again" or its descenders.
TEST_F(MenuTest, SplashNoticesStayClearOfTheQuitQuestion) {
    // No notices are given at first, which yields the baseline: the question's own orange pixels
    // and an empty area beneath it.
    show(SplashScreenState::create(session.get()), {});
    pressKey(KEY_ESCAPE);
    draw();
    // This count is compared exactly below. A notice drawn into the question's line would cover or
    // add orange pixels and change it.
    const int quitLine = countInLine(-0.84375f, 0.15625f, ORANGE_PIXEL);
    EXPECT_GT(quitLine, 20);
    // Lit pixels (the small text's edges are blended) under the question's descenders.
    auto litBelowQuit = [&] {
        int lit = 0;
        // Row 0 is the bottom of the window, so this loop covers everything beneath the question's
        // line.
        for (int y = 0; y < rowAt(-0.84375f); y++) {
            for (int x = 0; x < WINDOW_WIDTH; x++) {
                // Red above 64 counts as lit. Blended edges of the text pass this test although
                // they match no exact colour.
                lit += surface->pixel(x, y)[0] > 64 ? 1 : 0;
            }
        }
        return lit;
    };
    EXPECT_EQ(litBelowQuit(), 0);
    // One part is the bare message and each further part adds a sentence after "; ". Four parts go
    // one beyond the longest notice described above.
    for (size_t parts = 1; parts <= 4; parts++) {
        SCOPED_TRACE(parts);
        // The list is reset to a single notice each time, so that parts of earlier rounds do not
        // pile up.
        session->notices.assign(1,
                                "The settings in /home/player/.config/settings could not be read");
        for (size_t part = 1; part < parts; part++) {
            session->notices[0] += "; the file is kept as /home/player/.config/settings.bad";
        }
        draw();
        EXPECT_EQ(countInLine(-0.84375f, 0.15625f, ORANGE_PIXEL), quitLine);
        // The bound grows with the parts, 20 pixels for one and 80 for four, so that text dropped
        // for lack of room would show as a failure.
        EXPECT_GT(litBelowQuit(), 20 * static_cast<int>(parts));
    }
}

// The first four start-data bytes are the class, lowest byte first, and a valid one replaces the
// session's class. {3, 0, 0, 0, 99} gives 3 and ignores the extra byte; {4, 0, 0} is too short,
// and 7 and ff ff ff ff are no class, so the session keeps 1.
TEST_F(MenuTest, StartGamePlaysBackARecordingWithItsClass) {
    struct Case {
        std::vector<uint8_t> startData;
        int32_t expectedClass;
    };
    for (const Case& c : {Case{{3, 0, 0, 0, 99}, 3}, Case{{4, 0, 0}, 1}, Case{{7, 0, 0, 0}, 1},
                          Case{{0xff, 0xff, 0xff, 0xff}, 1}}) {
        // Reset for every case, because the first one leaves 3 behind and the others expect an
        // unchanged 1.
        session->playerClass = 1;
        // Having an input session in launch is what turns "Start game" into "start_playback", and
        // it does so without the usual "menu_ok".
        session->launch.inputSession = std::make_unique<InputSession>();
        session->launch.inputSession->replayStartData = c.startData;
        show(SplashScreenState::create(session.get()), {"start_game", "start_playback"});
        EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{});
        EXPECT_EQ(transitionTaken(), "start_playback");
        EXPECT_EQ(session->playerClass, c.expectedClass);
    }
}

// The route depends on the "seen_instructions" preference: unset, a choice leads to the
// instructions and sets instructionsBeforeGame; set, it leads straight on.
TEST_F(MenuTest, ClassChoiceGoesThroughTheInstructionsOnlyTheFirstTime) {
    session->playerClass = 2;
    auto* choice =
        show(ChooseClassState::create(session.get()), {"continue", "back", "instructions"});
    // The class chosen last is preselected.
    EXPECT_EQ(choice->selectedIndex, 2);
    // Down from the preselected 2 gives class 3, which Return then stores in the session.
    pressKey(KEY_DOWN_ARROW);
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
    EXPECT_EQ(transitionTaken(), "instructions");
    EXPECT_EQ(session->playerClass, 3);
    EXPECT_TRUE(session->launch.instructionsBeforeGame);

    session->setBooleanPreference("seen_instructions", true);
    show(ChooseClassState::create(session.get()), {"continue", "back", "instructions"});
    // A click chooses silently, while Return on the same menu plays "menu_ok".
    EXPECT_EQ(soundsDuring([&] { clickAtHeight(0.7f); }), Sounds{});
    EXPECT_EQ(transitionTaken(), "continue");
    EXPECT_EQ(session->playerClass, 0);

    // Each lambda has a type of its own, so both are wrapped in std::function to form one list.
    for (auto leave : {std::function<void()>([&] { pressKey(KEY_ESCAPE); }),
                       std::function<void()>([&] { clickAtHeight(-0.9f); })}) {
        show(ChooseClassState::create(session.get()), {"continue", "back"});
        EXPECT_EQ(soundsDuring(leave), Sounds{"menu_back"});
        EXPECT_EQ(transitionTaken(), "back");
        // Going back must not touch the class; 0 is what the click above chose.
        EXPECT_EQ(session->playerClass, 0);
    }
}

// The heights fit bands of 0.25, one for each class from the top down. An upper edge belongs to
// the band beneath it: 0.626 is still class 0 and 0.625 is class 1, which lasts at least to 0.376.
TEST_F(MenuTest, ClassChoiceClickBands) {
    // Without this preference each click would lead to "instructions" instead of "continue".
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

// With instructionsBeforeGame set, the page stands between the class choice and the game: Return
// goes forward to "start_game", and Escape goes one step back instead of to the splash menu.
TEST_F(MenuTest, InstructionsBeforeTheFirstGame) {
    session->launch.instructionsBeforeGame = true;
    // Escape goes back to the class choice, and the page is not yet seen.
    show(InstructionsState::create(session.get()), {"start_game", "back", "choose_class"});
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_ESCAPE); }), Sounds{"menu_back"});
    EXPECT_EQ(transitionTaken(), "choose_class");
    EXPECT_FALSE(session->preferenceIsTrue("seen_instructions"));
    show(InstructionsState::create(session.get()), {"start_game", "back", "choose_class"});
    // A click in the middle of the page does nothing; the test below clicks at -0.7 to leave.
    clickAtHeight(0.0f);
    EXPECT_EQ(transitionTaken(), "");
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{});
    EXPECT_EQ(transitionTaken(), "start_game");
    EXPECT_TRUE(session->preferenceIsTrue("seen_instructions"));
    // A new session reads the stored preferences, so this shows that the mark was saved and not
    // only set in memory.
    EXPECT_TRUE(GameSession::create()->preferenceIsTrue("seen_instructions"));
}

// instructionsBeforeGame is not set here, so Return means "back" as well, with the "menu_back"
// sound that going forward does not have.
TEST_F(MenuTest, InstructionsFromTheSplashMenuGoBack) {
    for (auto leave : {std::function<void()>([&] { pressKey(KEY_ESCAPE); }),
                       std::function<void()>([&] { pressKey(KEY_RETURN); }),
                       std::function<void()>([&] { clickAtHeight(-0.7f); })}) {
        show(InstructionsState::create(session.get()), {"start_game", "back"});
        EXPECT_EQ(soundsDuring(leave), Sounds{"menu_back"});
        EXPECT_EQ(transitionTaken(), "back");
    }
    // Reading the page from the menu counts as having seen it, so the next class choice will not
    // show it again.
    EXPECT_TRUE(GameSession::create()->preferenceIsTrue("seen_instructions"));
}

TEST_F(MenuTest, InstructionsNameTheKeysBoundNow) {
    auto* instructions = show(InstructionsState::create(session.get()), {"start_game", "back"});
    // Calls lines() afresh each time, so the result follows the bindings as they are at that
    // moment.
    auto texts = [&] {
        std::vector<std::string> result;
        for (const InstructionsState::Line& line : instructions->lines()) {
            result.push_back(line.text);
        }
        return result;
    };
    // Bottom and height of the "Attack" line, used to count its pixels in white and in the warning
    // colour.
    const float attackY = 0.42f;
    const float size = 0.05f;
    // Keys are grouped into full sets of up, left, down and right. The default bindings give two
    // such sets, which are named "arrow keys" and "W, A, S, D".
    EXPECT_EQ(texts(),
              (std::vector<std::string>{
                  "Move with arrow keys or W, A, S, D", "Attack with Spacebar, Z or /",
                  "Use special ability with V, X or .",
                  "Ranger: lock the aim and strafe. Spy: sneak in stealth, then stab hard",
                  "Duelist: block blows from the front, then riposte", "Pause with P or Escape",
                  "Enemies walk their rounds until they see you ahead of them, then chase",
                  "Walls and doors hide you; lost, they search where you were, then go back",
                  "Some enemies carry a key: defeat them to take it",
                  "A key opens the crystal door of its colour",
                  "A rank-up gem raises your rank: more health and stronger blows",
                  "Apples heal you; the bigger the apple, the more",
                  "Continue on the title screen goes back to a game you left",
                  "Get to the end of the dungeon to win"}));
    draw();
    EXPECT_GT(countInLine(attackY, size, WHITE_PIXEL), 8);
    EXPECT_EQ(countPixels(*surface, 0, WINDOW_HEIGHT, WARNING_PIXEL), 0);

    // Rebound: F5 moves left too, the arrow keys no longer go up, nothing attacks.
    InputMap& map = *session->inputMap;
    map.bindKey(Atom::fromString("left"), 62);
    // "up" keeps W, so there is still one complete set of directions.
    map.unbindKey(Atom::fromString("up"), 82);
    map.unbindAllKeysForAction(Atom::fromString("attack"));
    map.bindKey(Atom::fromString("special"), 44);
    std::vector<std::string> now = texts();
    // The set is made of the first key of each direction: W, Left, Down and Right. It is no longer
    // the arrow keys, so it is spelled out. The keys left over, A and F5, S and D, follow with
    // their direction in brackets.
    EXPECT_EQ(now[0],
              "Move with W, Left arrow, Down arrow, Right arrow or A (left) or F5 (left) or S "
              "(down) or D (right)");
    EXPECT_EQ(now[1], "Attack: no key bound");
    EXPECT_EQ(now[2], "Use special ability with V, X, . or Spacebar");
    draw();
    // The whole line changes colour: many warning pixels and not one white.
    EXPECT_GT(countInLine(attackY, size, WARNING_PIXEL), 8);
    EXPECT_EQ(countInLine(attackY, size, WHITE_PIXEL), 0);

    // A direction without a key is a warning too.
    map.unbindAllKeysForAction(Atom::fromString("down"));
    // Without a key for "down" no full set can be formed, so each key is listed with its own
    // direction and the missing one is named at the end.
    EXPECT_EQ(texts()[0],
              "Move with W (up) or Left arrow (left) or A (left) or F5 (left) or Right arrow "
              "(right) or D (right); no key for down");
    EXPECT_EQ(instructions->lines()[0].color.g, 0.25f);
}

// The index of the preferences option with that label.
int32_t optionNamed(const char* label) {
    // Found by label, so the tests do not depend on the order of the options.
    const auto& options = PreferencesState::options();
    for (size_t index = 0; index < options.size(); index++) {
        if (std::string(options[index].label) == label) {
            return static_cast<int32_t>(index);
        }
    }
    // ADD_FAILURE records the failure but does not stop the test; the caller goes on with -1.
    ADD_FAILURE() << "no option " << label;
    return -1;
}

// Return flips a switch, steps a level up (wrapping to its lowest), moves a choice on; "left" and
// "right" step levels and choices without wrapping and set switches. Each change is saved at once.
TEST_F(MenuTest, PreferencesChangeWithReturnLeftAndRightAndSaveAtOnce) {
    auto* preferences =
        show(PreferencesState::create(session.get()), {"configure_controls", "done"});
    constexpr uint32_t KEY_LEFT_ARROW = 80;
    constexpr uint32_t KEY_RIGHT_ARROW = 79;
    // One row for each option: the keys pressed in turn, the text after each key, and the sounds
    // of the whole row. A key that changes nothing makes no sound, so there can be fewer sounds
    // than keys. For "Sound volume", Right at 100% stays silent, and Return then wraps from 100%
    // to 0%: six keys, five sounds.
    const struct {
        const char* label;
        std::vector<uint32_t> keys;
        std::vector<std::string> texts;  // after each key
        std::vector<std::string> sounds;
    } cases[] = {
        {"Fullscreen",
         {KEY_RETURN, KEY_LEFT_ARROW},
         {"Fullscreen: ON", "Fullscreen: OFF"},
         {"menu_ok", "menu_ok"}},
        {"Music",
         {KEY_LEFT_ARROW, KEY_LEFT_ARROW, KEY_RIGHT_ARROW},
         {"Music: OFF", "Music: OFF", "Music: ON"},
         {"menu_ok", "menu_ok"}},
        {"Sound volume",
         {KEY_LEFT_ARROW, KEY_LEFT_ARROW, KEY_RIGHT_ARROW, KEY_RIGHT_ARROW, KEY_RIGHT_ARROW,
          KEY_RETURN},
         {"Sound volume: 90%", "Sound volume: 80%", "Sound volume: 90%", "Sound volume: 100%",
          "Sound volume: 100%", "Sound volume: 0%"},
         {"menu_ok", "menu_ok", "menu_ok", "menu_ok", "menu_ok"}},
        {"Music volume", {KEY_LEFT_ARROW}, {"Music volume: 90%"}, {"menu_ok"}},
        {"Game speed",
         {KEY_RETURN, KEY_LEFT_ARROW, KEY_LEFT_ARROW, KEY_LEFT_ARROW, KEY_LEFT_ARROW,
          KEY_LEFT_ARROW, KEY_LEFT_ARROW},
         {"Game speed: 50%", "Game speed: 50%", "Game speed: 50%", "Game speed: 50%",
          "Game speed: 50%", "Game speed: 50%", "Game speed: 50%"},
         {"menu_ok"}},
        {"Smoothing",
         {KEY_RIGHT_ARROW, KEY_RIGHT_ARROW, KEY_RIGHT_ARROW, KEY_RETURN},
         {"Smoothing: ON", "Smoothing: OFF", "Smoothing: OFF", "Smoothing: AUTO (off)"},
         {"menu_ok", "menu_ok", "menu_ok"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Selected directly, since Up and Down are tested elsewhere and would add sounds of their
        // own.
        preferences->selectedIndex = optionNamed(c.label);
        std::vector<std::string> sounds;
        for (size_t at = 0; at < c.keys.size(); at++) {
            // Sounds are gathered key by key so that the text can be checked in between, then
            // compared as one list.
            for (const std::string& sound : soundsDuring([&] { pressKey(c.keys[at]); })) {
                sounds.push_back(sound);
            }
            EXPECT_EQ(preferences->itemText(preferences->selectedIndex), c.texts[at]) << at;
            EXPECT_EQ(transitionTaken(), "");
        }
        EXPECT_EQ(sounds, c.sounds);
    }
    // Everything was saved as it changed.
    auto reread = GameSession::create();
    EXPECT_FALSE(reread->preferenceIsTrue("fullscreen"));
    EXPECT_TRUE(reread->preferenceIsTrue("play_music"));
    EXPECT_EQ(reread->level(Settings::SOUND_VOLUME), 0);
    EXPECT_EQ(reread->level(Settings::MUSIC_VOLUME), 90);
    EXPECT_EQ(reread->level(Settings::GAME_SPEED), 50);
    EXPECT_EQ(reread->smoothing(), Settings::Smoothing::AUTO);
    // The other switches and levels kept their meaning and defaults.
    EXPECT_TRUE(reread->preferenceIsTrue("play_sound"));

    // This option holds no value; choosing it leaves for another screen.
    preferences->selectedIndex = optionNamed("Configure controls");
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_RETURN); }), Sounds{"menu_ok"});
    EXPECT_EQ(transitionTaken(), "configure_controls");
}

// A click chooses the line at its height, as Return on it would; above the list is the title.
TEST_F(MenuTest, PreferencesClicksChooseTheLineAtTheirHeight) {
    auto* preferences = show(PreferencesState::create(session.get()), {"done"});
    const int32_t lines = preferences->itemCount;
    // The last line is "done", which leaves the page, so the loop stops before it and it is
    // clicked on its own at the end.
    for (int32_t index = 0; index + 1 < lines; index++) {
        const PreferencesState::Option& option = PreferencesState::options()[index];
        // These lines lead to another screen and have no value that a click could change.
        if (option.kind == PreferencesState::OptionKind::SCREEN) {
            continue;
        }
        SCOPED_TRACE(option.label);
        const std::string before = preferences->itemText(index);
        // itemHeight is the bottom of the line, so half the item size is added to hit its middle.
        clickAtHeight(preferences->itemHeight(index) + preferences->itemSize() / 2.0f);
        EXPECT_NE(preferences->itemText(index), before);
        EXPECT_EQ(transitionTaken(), "");
    }
    clickAtHeight(PreferencesState::TITLE_Y + 0.05f);
    EXPECT_EQ(transitionTaken(), "");
    clickAtHeight(-0.9f);
    EXPECT_EQ(transitionTaken(), "done");
}

// The same screen object is looked at after it was left, so a return to the page starts on item 0
// and not on the line last used.
TEST_F(MenuTest, PreferencesDoneStartsOverAtTheTop) {
    auto* preferences = show(PreferencesState::create(session.get()), {"done"});
    preferences->selectedIndex = 3;
    EXPECT_EQ(soundsDuring([&] { pressKey(KEY_ESCAPE); }), Sounds{"menu_back"});
    EXPECT_EQ(transitionTaken(), "done");
    EXPECT_EQ(preferences->selectedIndex, 0);
}

TEST_F(MenuTest, WinScreenReturnsOnAnyButton) {
    // Unlike the splash menu, which ignores button 2, this screen takes each of these buttons, at
    // a height far from its item.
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
    // Zero and one have wordings of their own; other counts use the plural.
    EXPECT_EQ(WinGameState::deathsLine(0), "Won without a single death");
    EXPECT_EQ(WinGameState::deathsLine(1), "1 death on the way");
    EXPECT_EQ(WinGameState::deathsLine(12), "12 deaths on the way");
    // The third argument hands the screen the result of the game, here with 3 deaths, from which
    // it draws its line.
    show(WinGameState::create(session.get()), {"done"}, GameWon{3, std::nullopt});
    draw();
    // The line under "You win!".
    EXPECT_GT(countInLine(-0.3125f, 0.0625f, WHITE_PIXEL), 20);
}

TEST_F(MenuTest, MenusHoldTheFontOnlyWhileCurrent) {
    auto* splash = show(SplashScreenState::create(session.get()), {"preferences"});
    // The font is held once while the menu is shown.
    EXPECT_EQ(session->resourceManager->referenceCount("bitmapfont", "font.json"), 1u);
    splash->selectedIndex = 2;
    pressKey(KEY_RETURN);
    // Choosing an item leaves the screen, and its reference goes with it although the screen
    // object still exists.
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
    // The classes stand 0.25 apart from 0.75 down, so class 1 is at 0.5 and class 3 at 0.0; "Back"
    // is at -0.75.
    draw();
    // Ranger, name and description, is orange; the other classes and "Back" are white.
    EXPECT_GT(countInLine(0.5f, 0.09375f, ORANGE_PIXEL), 20);
    // The description is a smaller line just under the name and has to change colour with it.
    EXPECT_GT(countInLine(0.40625f, 0.046875f, ORANGE_PIXEL), 3);
    EXPECT_EQ(countInLine(0.5f, 0.09375f, WHITE_PIXEL), 0);
    for (float y : {0.75f, 0.0f, -0.75f}) {
        SCOPED_TRACE(y);
        EXPECT_GT(countInLine(y, 0.09375f, WHITE_PIXEL), 20);
        EXPECT_EQ(countInLine(y, 0.09375f, ORANGE_PIXEL), 0);
    }

    // Two steps down from class 1 select class 3, the line at 0.0.
    pressKey(KEY_DOWN_ARROW);
    pressKey(KEY_DOWN_ARROW);
    draw();
    EXPECT_EQ(countInLine(0.5f, 0.09375f, ORANGE_PIXEL), 0);
    EXPECT_GT(countInLine(0.0f, 0.09375f, ORANGE_PIXEL), 20);
}

// Without an output device sound and music cannot be heard, and the page says so rather than ON.
TEST_F(MenuTest, PreferencesSaySoundIsUnavailableWithoutAnOutput) {
    auto* preferences = show(PreferencesState::create(session.get()), {});
    EXPECT_EQ(preferences->itemText(optionNamed("Sound")), "Sound: ON");
    // The process id in the name keeps test programs running at the same time from using one
    // another's file.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("no-device-" + std::to_string(getpid()));
    // Names card 99 as the default for ALSA, so that opening an output fails on a machine without
    // such a card.
    std::ofstream(config) << "pcm.default { type hw card 99 }\nctl.default { type hw card 99 }\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    // JACK must be kept from offering an output too: no server is started, and the one named does
    // not exist.
    setenv("JACK_NO_START_SERVER", "1", 1);
    setenv("JACK_DEFAULT_SERVER", "driftmoor-no-server", 1);
    // The environment has to be set before the audio is started anew, and the running output
    // closed first, or the old device would stay in use.
    AudioManager::globalShutdown();
    // Captures what the audio libraries print about the missing devices, which is expected here
    // and would clutter the test output.
    testing::internal::CaptureStderr();
    AudioManager::globalInit(session->audioHost(), true);
    testing::internal::GetCapturedStderr();
    // Cleared before the audio is started again below, which would otherwise fail in the same way.
    unsetenv("ALSA_CONFIG_PATH");
    unsetenv("JACK_NO_START_SERVER");
    unsetenv("JACK_DEFAULT_SERVER");
    std::filesystem::remove(config);
    EXPECT_EQ(preferences->itemText(optionNamed("Sound")), "Sound: unavailable");
    EXPECT_EQ(preferences->itemText(optionNamed("Music")), "Music: unavailable");
    // An option that has nothing to do with sound keeps its normal text.
    EXPECT_EQ(preferences->itemText(optionNamed("Run timer")), "Run timer: OFF");
    AudioManager::globalShutdown();
    AudioManager::globalInit(session->audioHost(), false);
    // "ON" is back without a key pressed: only the text had changed, not the preference.
    EXPECT_EQ(preferences->itemText(optionNamed("Sound")), "Sound: ON");
}

// The page has its title, shows every value, says what "auto" chose for this window, and says
// that a changed smoothing applies from the next start.
TEST_F(MenuTest, PreferencesShowTheTitleTheValuesAndWhenSmoothingApplies) {
    auto* preferences = show(PreferencesState::create(session.get()), {});
    draw();
    EXPECT_GT(countInLine(PreferencesState::TITLE_Y, 0.125f, WHITE_PIXEL), 20);
    const int32_t sound = optionNamed("Sound");
    const int32_t smoothing = optionNamed("Smoothing");
    // Measured while the selection is on another line, because the selected line is drawn in
    // orange and has no white to count.
    int widthOn = countInLine(preferences->itemHeight(sound), preferences->itemSize(), WHITE_PIXEL);
    preferences->selectedIndex = sound;
    pressKey(KEY_RETURN);
    // The selection moves to the last line so that "Sound" is white again and can be compared with
    // the first count.
    preferences->selectedIndex = preferences->itemCount - 1;
    draw();
    // "Sound: OFF" is longer than "Sound: ON".
    EXPECT_GT(countInLine(preferences->itemHeight(sound), preferences->itemSize(), WHITE_PIXEL),
              widthOn);
    EXPECT_EQ(countInLine(-0.8125f, 0.125f, WHITE_PIXEL), 0);
    EXPECT_GT(countInLine(-0.8125f, 0.125f, ORANGE_PIXEL), 20);

    // The test window is not multisampled.
    EXPECT_EQ(preferences->itemText(smoothing), "Smoothing: AUTO (off)");
    EXPECT_EQ(preferences->noteText(), "");
    // Taken with an empty note as the baseline, so the check below measures only what the note
    // adds.
    const int notePixels = countInLine(-0.65625f, 0.0625f, WHITE_PIXEL);
    preferences->selectedIndex = smoothing;
    // Return moves the choice on from AUTO to ON, and the note appears at once because the running
    // window keeps its old smoothing.
    pressKey(KEY_RETURN);
    draw();
    EXPECT_EQ(preferences->itemText(smoothing), "Smoothing: ON");
    EXPECT_EQ(preferences->noteText(), "Smoothing changes take effect at the next start");
    EXPECT_GT(countInLine(-0.65625f, 0.0625f, WHITE_PIXEL), notePixels + 20);
    EXPECT_EQ(preferences->itemCount, static_cast<int32_t>(PreferencesState::options().size()));
}

}  // namespace

namespace {

// Needs no fixture: statsLines is called without a session or a screen and returns health, speed
// and special in that order.
TEST(ChooseClassNumbers, EveryClassShowsItsHealthSpeedAndSpecialFromItsModel) {
    const std::vector<std::string> berserker = ChooseClassState::statsLines(0);
    const std::vector<std::string> speedster = ChooseClassState::statsLines(4);
    ASSERT_EQ(berserker.size(), 3u);
    EXPECT_EQ(berserker[0], "Health 20");
    EXPECT_EQ(berserker[2], "Special: none");
    EXPECT_EQ(speedster[2], "Special: dash");
    // "Speed 6.6 tiles/s": the speedster runs faster than the berserker.
    auto speed = [](const std::string& line) { return std::stof(line.substr(6)); };
    EXPECT_GT(speed(speedster[1]), speed(berserker[1]));
    // A number no class has reads as the first class.
    EXPECT_EQ(ChooseClassState::statsLines(9), berserker);
}

}  // namespace
