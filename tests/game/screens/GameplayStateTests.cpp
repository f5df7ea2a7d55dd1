#include "game/screens/GameplayState.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include <GL/glew.h>
#include "StatusBarProbe.h"
#include "ViewTestFixture.h"
#include "audio/AudioManager.h"
#include "framework/FixedIntervalRunLoop.h"
#include "framework/IOUtilities.h"
#include "framework/Ranrot.h"
#include "framework/ScreenManager.h"
#include "game/model/DungeonModel.h"
#include "game/model/DungeonRoomModel.h"
#include "game/model/GameStateModel.h"
#include "game/model/GameplaySimulation.h"
#include "game/model/PlayerModel.h"
#include "game/runs/RunArchive.h"
#include "game/runs/RunRecords.h"
#include "game/runs/RunTrace.h"
#include "game/screens/GameSession.h"
#include "game/screens/RunTimerView.h"
#include "game/view/StatusBar.h"
#include "graphics/BitmapImage.h"
#include "graphics/GLBitmapFont.h"
#include "graphics/PNGImageIO.h"
#include "input/InputSession.h"
#include "shell/Shell.h"
#include "shell/Target.h"
#include "tests/game/model/BrokenDungeons.h"

namespace {

// Stands for the screens the gameplay screen leaves to.
class OtherScreen : public Screen {};

class GameplayStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        REQUIRE_GL_SURFACE(surface_);
        surface_->resize(640, 360);
        g_windowWidth = 640;
        g_windowHeight = 360;
        home_ =
            std::filesystem::temp_directory_path() / ("gameplay_state_" + std::to_string(getpid()));
        std::filesystem::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        previousDirectory_ = std::filesystem::current_path();
        std::filesystem::current_path(std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources");
        session_ = GameSession::create();
        // What these tests look for on the screen is drawn in the classic look.
        session_->setLook(ViewLook::CLASSIC);
        manager_ = ScreenManager::create();
    }

    void TearDown() override {
        // Going to splash_ first lets the gameplay screen leave while the manager, the session and
        // the screen itself still exist. The manager is null after a skipped SetUp, and it has no
        // current screen if the test never entered one.
        if (manager_ != nullptr && manager_->currentScreen() != nullptr) {
            manager_->setScreen(&splash_);
        }
        // The screen was created with a raw pointer to the session, so the session goes last.
        gameplay_.reset();
        manager_.reset();
        session_.reset();
        // An empty path means SetUp was skipped before it changed anything: there is no directory
        // to return to and no folder to delete.
        if (!previousDirectory_.empty()) {
            std::filesystem::current_path(previousDirectory_);
            std::filesystem::remove_all(home_);
        }
    }

    // Called once per test; later rounds call setScreen themselves. With an export set up,
    // setScreen returns after the frames are written, so inputSession and the export settings must
    // be in the session before this call. The manager gets raw pointers and the fixture keeps the
    // ownership.
    void startGame() {
        gameplay_ = GameplayState::create(session_.get());
        manager_->addScreen(&splash_);
        manager_->addScreen(gameplay_.get());
        manager_->addScreen(&win_);
        manager_->addTransition(gameplay_.get(), &splash_, "game_over");
        manager_->addTransition(gameplay_.get(), &win_, "win");
        manager_->setScreen(gameplay_.get());
    }

    // The result tells whether the press was handled; that of the release is dropped. The press
    // may already have changed the current screen when the release is sent.
    bool key(uint32_t keyCode) {
        KeyEventData data;
        data.keyCode = keyCode;
        const bool handled =
            manager_->eventDispatcher.dispatchEvent(Atom::fromString("key_down"), &data);
        manager_->eventDispatcher.dispatchEvent(Atom::fromString("key_up"), &data);
        return handled;
    }

    // A click at height y' (-1 at the bottom of the window, 1 at the top).
    void click(float height, uint32_t button = 0) {
        MouseEventData data;
        data.button = button;
        data.x = 320.0f;
        // Pixels count down from the top: in a window 360 high, height 1 gives 0, 0 gives 180,
        // -0.1 gives 198 and -1 gives 360.
        data.y = static_cast<float>(g_windowHeight) * (1.0f - height) / 2.0f;
        manager_->eventDispatcher.dispatchEvent(Atom::fromString("mouse_down"), &data);
    }

    bool draw() { return manager_->eventDispatcher.dispatchEvent(Atom::fromString("draw")); }

    OffscreenSurface* surface_ = nullptr;
    std::filesystem::path home_;
    std::filesystem::path previousDirectory_;
    std::unique_ptr<GameSession> session_;
    // Members are destroyed in reverse order, so splash_ and win_ would go before the manager that
    // holds raw pointers to them. The resets in TearDown come before that.
    std::unique_ptr<ScreenManager> manager_;
    std::unique_ptr<GameplayState> gameplay_;
    OtherScreen splash_;
    OtherScreen win_;
};

// The numbers agree with the USB HID keyboard usage codes, as does the 4 for "A" further down.
constexpr uint32_t KEY_P = 19;
constexpr uint32_t KEY_DOWN = 81;
constexpr uint32_t KEY_RETURN = 40;
constexpr uint32_t KEY_ESCAPE = 41;

TEST_F(GameplayStateTest, EscapeAndThePauseActionOpenAndCloseThePauseMenu) {
    startGame();
    ASSERT_NE(gameplay_->simulation(), nullptr);
    EXPECT_TRUE(draw());
    // Six pairs run on one game, so each round also shows that the previous one left the game able
    // to pause again. Return closes the menu because nothing here moves the selection away from
    // "Resume".
    for (uint32_t opener : {KEY_ESCAPE, KEY_P}) {
        for (uint32_t closer : {KEY_ESCAPE, KEY_P, KEY_RETURN}) {
            SCOPED_TRACE(std::to_string(opener) + " then " + std::to_string(closer));
            EXPECT_TRUE(key(opener));
            // The simulation and the run loop each report a paused state, and the two must change
            // together.
            EXPECT_TRUE(gameplay_->simulation()->paused());
            EXPECT_TRUE(gameplay_->runLoop()->paused());
            EXPECT_TRUE(draw());  // the pause menu over the game
            EXPECT_TRUE(key(closer));
            EXPECT_FALSE(gameplay_->simulation()->paused());
            EXPECT_FALSE(gameplay_->runLoop()->paused());
        }
    }
    EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
}

TEST_F(GameplayStateTest, EndGameLeavesForTheSplashMenuByKeysOrMouse) {
    struct Case {
        const char* name;
        bool byMouse;
    };
    for (const Case& way : {Case{"keys", false}, Case{"mouse", true}}) {
        SCOPED_TRACE(way.name);
        if (gameplay_ == nullptr) {
            startGame();
        } else {
            manager_->setScreen(gameplay_.get());
        }
        key(KEY_ESCAPE);
        if (way.byMouse) {
            click(0.5f);      // above the items: nothing
            click(-0.1f, 1);  // not the first button: nothing
            EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
            click(-0.1f);  // "End game": it asks
            EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
            EXPECT_TRUE(gameplay_->simulation()->pauseConfirmation()->isArmed(1));
            click(-0.1f);  // and a second click ends the game
        } else {
            key(KEY_DOWN);
            EXPECT_EQ(*gameplay_->simulation()->pauseSelection(), 1);
            key(KEY_RETURN);
            // Asking, and a held Return does not answer.
            EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
            KeyEventData repeat;
            repeat.keyCode = KEY_RETURN;
            repeat.isRepeat = true;
            manager_->eventDispatcher.dispatchEvent(Atom::fromString("key_down"), &repeat);
            EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
            // Moving away and back asks again.
            key(KEY_DOWN);
            key(KEY_DOWN);
            key(KEY_RETURN);
            EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
            key(KEY_RETURN);
        }
        EXPECT_EQ(manager_->currentScreen(), &splash_);
        EXPECT_EQ(gameplay_->simulation(), nullptr);
    }
}

TEST_F(GameplayStateTest, ClickOnResumeResumesAndClicksWhilePlayingDoNothing) {
    startGame();
    // Height 0 is where "Resume" lies once the menu is open, so this click shows that the spot
    // does nothing during play.
    click(0.0f);
    EXPECT_FALSE(gameplay_->simulation()->paused());
    key(KEY_ESCAPE);
    click(0.0f);
    EXPECT_FALSE(gameplay_->simulation()->paused());
    EXPECT_EQ(manager_->currentScreen(), gameplay_.get());
}

TEST_F(GameplayStateTest, MissingStartRoomShowsAMessageAndAnyKeyGoesBack) {
    // The dungeon the screen asks for, with a start room no room file has.
    auto dungeon = std::make_unique<DungeonModel>();
    dungeon->startRoom = Atom::fromString("nowhere");
    // The manager unloads it with the last release.
    session_->resourceManager->addResource("dungeon", GameplayState::DUNGEON_NAME,
                                           dungeon.release());
    // The screen finds the dungeon already added under its name, cannot start in a room that does
    // not exist, and so stays current without a simulation.
    startGame();
    EXPECT_EQ(gameplay_->simulation(), nullptr);
    surface_->resize(640, 360);
    EXPECT_TRUE(draw());
    EXPECT_FALSE(surface_->isBlank());  // the message
    key(4);                             // "A"
    EXPECT_EQ(manager_->currentScreen(), &splash_);
    // Gives back the reference that came with addResource, after the screen has left.
    session_->resourceManager->releaseResource("dungeon", GameplayState::DUNGEON_NAME);
}

// A save edited to put what the dungeon check refuses into the game (a player far outside the
// map, more enemies than a room holds) is refused in words in the window, kept aside, and no game
// starts in its place.
TEST_F(GameplayStateTest, AnEditedSaveIsRefusedOnScreenAndKeptAside) {
    const RunArchive archive = RunArchive::forThisUser();
    startGame();
    manager_->setScreen(&splash_);
    // Each game on a screen of its own, all kept until the end.
    std::vector<std::unique_ptr<GameplayState>> games;
    auto play = [&](bool continuing) {
        games.push_back(GameplayState::create(session_.get()));
        manager_->addScreen(games.back().get());
        manager_->addTransition(games.back().get(), &splash_, "game_over");
        manager_->setScreen(games.back().get(), GameStart{continuing, nullptr});
        return games.back().get();
    };
    for (const char* edit : {"position", "enemies"}) {
        SCOPED_TRACE(edit);
        // A new game is saved as it starts.
        ASSERT_NE(play(false)->simulation(), nullptr);
        manager_->setScreen(&splash_);
        const std::vector<std::string> saves = archive.savesToContinue();
        ASSERT_EQ(saves.size(), 1u);
        std::optional<std::vector<uint8_t>> bytes = readFileSimple(saves[0]);
        ASSERT_TRUE(bytes);
        std::string text(bytes->begin(), bytes->end());
        if (std::string(edit) == "position") {
            const size_t at = text.find("\"position\":[");
            ASSERT_NE(at, std::string::npos);
            text.insert(at + 12, "1000");
        } else {
            // The first enemy of the room, two hundred times more.
            const size_t at = text.find("{\"type\":2,");
            ASSERT_NE(at, std::string::npos);
            size_t end = at;
            for (int depth = 0; end < text.size(); end++) {
                depth += text[end] == '{' ? 1 : text[end] == '}' ? -1 : 0;
                if (depth == 0) {
                    break;
                }
            }
            const std::string enemy = text.substr(at, end + 1 - at);
            for (int copy = 0; copy < 200; copy++) {
                text.insert(at, enemy + ",");
            }
        }
        ASSERT_EQ(replaceFileContents(saves[0], text), 0);

        testing::internal::CaptureStderr();
        GameplayState* continued = play(true);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(continued->simulation(), nullptr);
        EXPECT_NE(errors.find("Error: Couldn't continue the saved game: room \""),
                  std::string::npos)
            << errors;
        surface_->resize(640, 360);
        EXPECT_TRUE(draw());
        EXPECT_FALSE(surface_->isBlank());  // the message
        // Kept whole beside, and not offered again.
        EXPECT_EQ(readFileSimple(saves[0] + ".bad"),
                  std::vector<uint8_t>(text.begin(), text.end()));
        EXPECT_TRUE(archive.savesToContinue().empty());
        key(4);
        EXPECT_EQ(manager_->currentScreen(), &splash_);
        std::filesystem::remove(saves[0] + ".bad");
    }
    manager_->setScreen(&splash_);
}

// The game's content with each broken dungeon in place of its own: the screen shows the check's
// first line and starts no game, and any key goes back to the menu.
TEST_F(GameplayStateTest, ABrokenDungeonShowsItsFirstProblemAndStartsNoGame) {
    const std::filesystem::path folder = home_ / "content";
    const std::filesystem::path resources = std::filesystem::current_path();
    for (const BrokenDungeons::Case& broken : BrokenDungeons::cases()) {
        SCOPED_TRACE(broken.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(resources)) {
            if (entry.path().filename() != "dungeons") {
                std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
            }
        }
        BrokenDungeons::Files files;
        broken.breakIt(files);
        BrokenDungeons::write(folder, files);
        std::filesystem::current_path(folder);
        testing::internal::CaptureStderr();
        startGame();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(gameplay_->simulation(), nullptr);
        EXPECT_NE(errors.find("Error: " + broken.expected + "\n"), std::string::npos) << errors;
        surface_->resize(640, 360);
        EXPECT_TRUE(draw());
        EXPECT_FALSE(surface_->isBlank());  // the message
        key(4);                             // "A"
        EXPECT_EQ(manager_->currentScreen(), &splash_);
        manager_ = ScreenManager::create();
        gameplay_.reset();
        std::filesystem::current_path(resources);
    }
}

// A berserker's session that walks right from step 0 to step `steps`.
std::unique_ptr<InputSession> walkingSession(uint32_t steps) {
    auto walk = std::make_unique<InputSession>();
    walk->replayStartData = {0, 0, 0, 0};
    // The events refer to actions by their position in this list: 1 is "right", 2 "down", 4
    // "attack" and 6 "pause".
    for (const char* action : {"left", "right", "down", "up", "attack", "special", "pause"}) {
        walk->actions.push_back(Atom::fromString(action));
    }
    // An event holds the steps since the previous event and an action's number; the first mention
    // presses the action, the next releases it. At normal speed a frame covers two steps, so a
    // release at step 4 falls in frame 3, at step 6 in frame 4 and at step 16 in frame 9.
    walk->events = {{0, 1}, {steps, 1}};
    return walk;
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

TEST_F(GameplayStateTest, ExportWithoutRoomForTheAudioWritesTheFramesAndSaysSoOnce) {
    session_->launch.inputSession = walkingSession(4);
    const std::filesystem::path folder = home_ / "export";
    std::filesystem::create_directories(folder / "audio.wav");  // taken by a folder
    session_->launch.exportPlaybackToDirectory = folder.string();

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    startGame();
    const std::string output = testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();

    // The last record is applied in the first step of the third frame.
    EXPECT_NE(
        output.find("Exported frame 1\nExported frame 2\nExported frame 3\nExported 3 frames"),
        std::string::npos)
        << output;
    for (int frame = 1; frame <= 3; frame++) {
        EXPECT_TRUE(
            std::filesystem::is_regular_file(folder / ("frame" + std::to_string(frame) + ".png")));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "frame4.png"));
    const std::string warning = "audio.wav: Is a directory; exporting the frames without audio";
    const size_t first = errors.find(warning);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(warning, first + 1), std::string::npos) << errors;
    // The window is the game's again.
    EXPECT_EQ(g_windowWidth, 640);
    EXPECT_EQ(g_windowHeight, 360);
}

// Writes that fail (here past a file size limit, as on a full disk) end the export at the first
// frame or block of sound that cannot be written, with one line and status 1; no file under its
// real name is cut short.
TEST_F(GameplayStateTest, TheFirstWriteThatFailsEndsTheExportWithStatusOne) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGXFSZ, &ignore, &previous);
    std::vector<std::pair<int, int>> ends;
    auto previousEnd = GameplayState::endAfterExport;
    GameplayState::endAfterExport = [&ends](int status, int signal) {
        ends.emplace_back(status, signal);
    };
    const struct {
        const char* name;
        rlim_t limit;
    } cases[] = {{"small", 4096}, {"larger", 30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        const std::filesystem::path folder = home_ / c.name;
        session_->launch.inputSession = walkingSession(120);
        session_->launch.exportPlaybackToDirectory = folder.string();
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        struct rlimit limited = old;
        limited.rlim_cur = c.limit;
        setrlimit(RLIMIT_FSIZE, &limited);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        startGame();
        setrlimit(RLIMIT_FSIZE, &old);
        testing::internal::GetCapturedStdout();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{1, 0}}));
        const std::string line = "the export ends\n";
        const size_t at = errors.find(line);
        EXPECT_NE(at, std::string::npos) << errors;
        EXPECT_EQ(errors.find(line, at + 1), std::string::npos) << errors;
        size_t frames = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
            if (name.rfind("frame", 0) == 0) {
                frames++;
                EXPECT_NE(
                    PNGImageIO::loadPNGFile(entry.path().string(), PIXEL_FORMAT_NATIVE, false),
                    nullptr)
                    << name;
            }
        }
        EXPECT_LT(frames, 60u);  // far from the 61 of the whole walk
        if (std::filesystem::exists(folder / "audio.wav")) {
            const std::string wav = fileBytes(folder / "audio.wav");
            ASSERT_GE(wav.size(), 44u);
            uint32_t dataSize = 0;
            for (int i = 3; i >= 0; i--) {
                dataSize = dataSize << 8 | static_cast<uint8_t>(wav[40 + i]);
            }
            EXPECT_EQ(dataSize, wav.size() - 44);
        }
        manager_->setScreen(&splash_);
        manager_ = ScreenManager::create();
        gameplay_.reset();
    }
    GameplayState::endAfterExport = previousEnd;
    sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(GameplayStateTest, EncoderThreadWritesTheSameFilesAndLinesAsOneThread) {
    // Nine frames: more than the writer has images, so the drawing waits for the encoder.
    std::string outputs[2];
    std::map<std::string, std::string> files[2];
    for (int threaded = 0; threaded < 2; threaded++) {
        const std::filesystem::path folder = home_ / (threaded ? "threaded" : "single");
        session_->launch.inputSession = walkingSession(16);
        session_->launch.exportPlaybackToDirectory = folder.string();
        session_->launch.exportEncoderThread = threaded == 1;
        // The effects draw random numbers: both exports start from the same ones.
        sdrand(7);
        testing::internal::CaptureStdout();
        if (gameplay_ == nullptr) {
            startGame();
        } else {
            manager_->setScreen(&splash_);
            manager_->setScreen(gameplay_.get());
        }
        outputs[threaded] = testing::internal::GetCapturedStdout();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            files[threaded][entry.path().filename().string()] = fileBytes(entry.path());
        }
    }
    EXPECT_EQ(files[0].size(), 10u);  // nine frames and the audio
    EXPECT_TRUE(files[0].count("frame9.png") == 1 && files[0].count("audio.wav") == 1);
    EXPECT_TRUE(files[0] == files[1]) << "the exports differ";
    // The same progress lines, in frame order.
    auto lines = [](const std::string& output) {
        return output.substr(0, output.rfind("Exported 9 frames"));
    };
    EXPECT_NE(outputs[1].find("Exported frame 8\nExported frame 9\nExported 9 frames"),
              std::string::npos)
        << outputs[1];
    EXPECT_EQ(lines(outputs[0]), lines(outputs[1]));
}

TEST_F(GameplayStateTest, ExportOfAGameEndedFromThePauseMenuEndsCleanlyAtAnyStep) {
    // As a player records it: at step `end`, "pause", "down" to "End game" and "attack" twice
    // to choose it, all while the game stands still. The attack's release comes later, so the
    // game's end, not the session's, stops the export.
    struct Case {
        uint32_t end;
        uint32_t frames;
    };
    // Step 7 closes the fourth frame, which then shows step 6 alone. Step 6 opens it: the game
    // ends before it shows anything.
    for (const Case& ending : {Case{7, 4}, Case{6, 3}}) {
        SCOPED_TRACE("ended at step " + std::to_string(ending.end));
        auto session = walkingSession(0);
        session->events = {{ending.end, 6}, {0, 6}, {0, 2}, {0, 2}, {0, 4}, {0, 4}, {0, 4}, {3, 4}};
        session_->launch.inputSession = std::move(session);
        const std::filesystem::path folder = home_ / ("ended" + std::to_string(ending.end));
        session_->launch.exportPlaybackToDirectory = folder.string();

        testing::internal::CaptureStdout();
        if (gameplay_ == nullptr) {
            startGame();
        } else {
            manager_->setScreen(gameplay_.get());
        }
        const std::string output = testing::internal::GetCapturedStdout();
        const std::string last = "Exported frame " + std::to_string(ending.frames) + "\n";
        EXPECT_NE(output.find(last + "Exported " + std::to_string(ending.frames) + " frames"),
                  std::string::npos)
            << output;
        EXPECT_FALSE(std::filesystem::exists(
            folder / ("frame" + std::to_string(ending.frames + 1) + ".png")));
        EXPECT_EQ(std::filesystem::file_size(folder / "audio.wav"), 44u + ending.frames * 2940u);
        EXPECT_EQ(g_windowWidth, 640);

        // The screen waited for the export; its next frame leaves for the splash menu.
        ASSERT_EQ(manager_->currentScreen(), gameplay_.get());
        ASSERT_NE(gameplay_->simulation(), nullptr);
        EXPECT_TRUE(gameplay_->simulation()->ended());
        EXPECT_TRUE(draw());
        EXPECT_EQ(manager_->currentScreen(), &splash_);
        EXPECT_EQ(gameplay_->simulation(), nullptr);
        // The attack the session never released is not left held for the next game.
        EXPECT_FALSE(session_->inputController->isActionTriggered(Atom::fromString("attack")));
    }
}

// A resource folder whose dungeon is one walled room of 12 × 8 tiles: the player starts at
// (2.5, 3.5) facing east, with the keys 0 and 7 and a rank-up gem on its way east, and the
// dungeon's end in the far corner. Everything else is the game's own.
std::filesystem::path craftedResources(const std::filesystem::path& root) {
    const std::filesystem::path shipped = std::string(DRIFTMOOR_SOURCE_DIR) + "/Resources";
    std::filesystem::create_directories(root / "dungeons/dungeon0");
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        if (entry.path().filename() != "dungeons") {
            std::filesystem::create_directory_symlink(entry.path(), root / entry.path().filename());
        }
    }
    const std::filesystem::path folder = root / "dungeons/dungeon0";
    std::filesystem::copy_file(shipped / "dungeons/dungeon0/tiles.json", folder / "tiles.json");
    std::ofstream(folder / "dungeon0.json") << R"({"format_version": 1,
  "start": {"room": "test_hall", "position": {"x": 2.5, "y": 3.5}, "facing": "EAST"},
  "rooms": ["dungeons/dungeon0/test_hall.json"],
  "exits": {"end": {"room": "__DUNGEON_COMPLETE__"}}})";
    std::ofstream(folder / "test_hall.json") << R"({"format_version": 5, "name": "test_hall",
  "tile_map": {"file": "dungeons/dungeon0/test_hall.png",
               "color_map": "dungeons/dungeon0/tiles.json", "canvas": "tiles/keep.json"},
  "enemies": [],
  "objects": [
    {"type": "key", "key_id": 0, "position": {"x": 3.5, "y": 3.5}},
    {"type": "key", "key_id": 7, "position": {"x": 4.5, "y": 3.5}},
    {"type": "rank_up_powerup", "position": {"x": 5.5, "y": 3.5}}],
  "exits": {"end": {"bounds": {"left": 10, "right": 11, "bottom": 6, "top": 7}}}})";
    constexpr uint32_t WIDTH = 12, HEIGHT = 8;
    std::vector<uint8_t> pixels(WIDTH * HEIGHT * 3, 0);
    for (uint32_t y = 1; y + 1 < HEIGHT; y++) {
        for (uint32_t x = 1; x + 1 < WIDTH; x++) {
            std::fill_n(pixels.begin() + 3 * (y * WIDTH + x), 3, 0xFF);
        }
    }
    auto map =
        BitmapImage::createWithPixels(PIXEL_FORMAT_RGB, WIDTH, HEIGHT, WIDTH * 3, pixels.data());
    PNGImageIO::writePNGFile(*map, (folder / "test_hall.png").string(), PIXEL_FORMAT_RGB, false);
    return root;
}

TEST_F(GameplayStateTest, ExportedFramesShowTheStatusBar) {
    // A speedster walks east over two keys and the rank-up gem, dashes, and is still resting
    // from the dash when the session ends.
    std::filesystem::current_path(craftedResources(home_ / "resources"));
    session_ = GameSession::create();
    session_->setLook(ViewLook::CLASSIC);
    session_->playerClass = 4;  // speedster
    auto session = walkingSession(0);
    session->events = {{0, 1}, {70, 4}, {1, 4}, {32, 1}};  // right; attack; ...; right released
    session_->launch.inputSession = std::move(session);
    const std::filesystem::path folder = home_ / "export";
    session_->launch.exportPlaybackToDirectory = folder.string();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    startGame();
    testing::internal::GetCapturedStdout();
    const std::string errors = testing::internal::GetCapturedStderr();
    // The game goes on live from the exported state.
    const PlayerModel* player = gameplay_->simulation()->gameStateModel()->player;
    ASSERT_NE(player, nullptr) << errors;
    ASSERT_EQ(player->rank, 1);
    ASSERT_EQ(player->inventory->itemCount(), 2u);
    ASSERT_EQ(player->specialStatus().state, PlayerModel::SpecialState::RECOVERING);

    const uint32_t lastFrame = gameplay_->simulation()->stepCount() / 2;
    auto frame = PNGImageIO::loadPNGFile(
        (folder / ("frame" + std::to_string(lastFrame) + ".png")).string(), PIXEL_FORMAT_RGB, true);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 1920u);
    ASSERT_EQ(frame->height, 1080u);
    auto pixel = [&frame](float x, float y) {
        const auto column = static_cast<uint32_t>((x / (16.0f / 9.0f) + 1.0f) / 2.0f * 1920.0f);
        const auto row = static_cast<uint32_t>((y + 1.0f) / 2.0f * 1080.0f);
        const uint8_t* at = frame->pixels + row * frame->bytesPerRow + column * 3;
        return Rgba{at[0], at[1], at[2], 255};
    };
    auto* font =
        session_->resourceManager->referenceResource<GLBitmapFont>("bitmapfont", "font.json");
    ASSERT_NE(font, nullptr);
    expectCraftedStatusBar(pixel, 16.0f / 9.0f, *font, player->health);
    session_->resourceManager->releaseResource("bitmapfont", "font.json");
}

TEST_F(GameplayStateTest, ExportIsTheSameAtAnySpeed) {
    // Frames advance in game time, so the sound must too: with the music playing, each frame's
    // 735 samples are the next 1/60 s of it whatever the speed.
    AudioManager::globalInit(session_->audioHost(), false);
    std::map<float, std::map<std::string, std::string>> exports;
    for (float speed : {1.0f, 0.5f, 3.0f}) {
        session_->launch.speed = speed;
        session_->launch.inputSession = walkingSession(6);
        const std::filesystem::path folder = home_ / ("speed" + std::to_string(speed));
        session_->launch.exportPlaybackToDirectory = folder.string();
        sdrand(7);
        testing::internal::CaptureStdout();
        if (gameplay_ == nullptr) {
            startGame();
        } else {
            manager_->setScreen(&splash_);
            manager_->setScreen(gameplay_.get());
        }
        testing::internal::GetCapturedStdout();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            exports[speed][entry.path().filename().string()] = fileBytes(entry.path());
        }
    }
    manager_->setScreen(&splash_);
    AudioManager::globalShutdown();
    const std::string& audio = exports[1.0f]["audio.wav"];
    ASSERT_EQ(audio.size(), 44u + 4u * 2940u);
    EXPECT_NE(audio.find_first_not_of('\0', 44), std::string::npos) << "no music heard";
    EXPECT_EQ(exports[1.0f].size(), 5u);  // four frames and the audio
    for (float speed : {0.5f, 3.0f}) {
        for (const auto& [name, bytes] : exports[1.0f]) {
            EXPECT_TRUE(exports[speed][name] == bytes) << name << " differs at speed " << speed;
        }
    }
}

}  // namespace

namespace {

struct Pixel {
    int red, green, blue;
};

Pixel pixelAt(int x, int y) {
    uint8_t rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

// Near-white pixels in the window's top right corner, where the timer stands.
int whiteInTopRight(int width, int height) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width / 4) * (height / 8) * 4);
    glReadPixels(width - width / 4, height - height / 8, width / 4, height / 8, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    int white = 0;
    for (size_t index = 0; index < rgba.size(); index += 4) {
        white += rgba[index] > 200 && rgba[index + 1] > 200 && rgba[index + 2] > 200;
    }
    return white;
}

}  // namespace

// The timer shows steps / 120 as m:ss.cc, and the speed when the game runs slower.
TEST(RunTimerViewTest, ShowsTheStepsAsTimeAndTheSplitAgainstTheBest) {
    RunTimerView::Lines lines = RunTimerView::linesFor(120 * 75 + 30, 1.0f, std::nullopt);
    EXPECT_EQ(lines.time, "1:15.25");
    EXPECT_EQ(RunTimerView::linesFor(600, 0.5f, std::nullopt).time, "0:05.00 at 50% speed");
    // The room left is named by its title, as the room view names it on arrival.
    RunRecorder::Split split{"guard_corridor", 1200, 1260u, 5000};
    lines = RunTimerView::linesFor(5100, 1.0f, split);
    EXPECT_EQ(lines.split, "Guard corridor 0:10.00");
    EXPECT_EQ(lines.difference, "-0:00.50");
    EXPECT_TRUE(lines.ahead);
    split.best = 1100u;
    EXPECT_FALSE(RunTimerView::linesFor(5100, 1.0f, split).ahead);
    // Shown for a few seconds only.
    EXPECT_EQ(RunTimerView::linesFor(5000 + RunTimerView::SPLIT_SHOWN_STEPS, 1.0f, split).split,
              "");
}

// With "show_timer" the time stands in the top right corner; with "show_ghost" the best run's
// ghost is drawn where its trace puts it, in the class's colour; without them neither is.
TEST_F(GameplayStateTest, TheTimerAndTheGhostShowWhenTheirPreferencesAreOn) {
    setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    startGame();
    ASSERT_NE(gameplay_->simulation(), nullptr);
    const Vector2f start = gameplay_->simulation()->gameStateModel()->player->position;
    manager_->setScreen(&splash_);

    // A best run of the berserker whose ghost stands two tiles east of the start all along.
    const RunArchive archive = RunArchive::forThisUser();
    ASSERT_EQ(archive.prepare(), 0);
    RunRecords records;
    RunRecord best;
    best.playerClass = 0;
    best.dungeonDigest = RunRecord::digestOfDungeon(GameplayState::DUNGEON_NAME);
    best.rooms = {{"entry_hall", 0}};
    best.steps = 100000;
    best.outcome = "complete";
    records.add("best", best);
    ASSERT_EQ(records.save(archive.recordsPath()), 0);
    RunTrace trace;
    for (uint32_t step = 0; step < 100000; step += RunTrace::STEPS_PER_SAMPLE) {
        trace.add(step, "entry_hall", 2, start.x + 2.0f, start.y);
    }
    const std::vector<uint8_t> bytes = trace.toBytes();
    ASSERT_TRUE(writeFileSimple(archive.tracePath("best"), bytes.data(), bytes.size()));

    // The ghost's middle on the screen: the camera is on the player, 14 tiles fill the height.
    const int ghostX = g_windowWidth / 2 + static_cast<int>(2.0f / 7.0f * g_windowHeight / 2.0f);
    const int ghostY = g_windowHeight / 2;
    struct Seen {
        Pixel ghost;
        int timerWhite;
    };
    // The preferences are set on the preferences page, between games.
    auto look = [&](bool timer, bool ghost) {
        manager_->setScreen(&splash_);
        session_->setBooleanPreference("show_timer", timer);
        session_->setBooleanPreference("show_ghost", ghost);
        manager_->setScreen(gameplay_.get());
        for (int frame = 0; frame < 3; frame++) {
            draw();
        }
        return Seen{pixelAt(ghostX, ghostY), whiteInTopRight(g_windowWidth, g_windowHeight)};
    };
    session_->playerClass = 0;
    const Seen neither = look(false, false);
    const Seen both = look(true, true);
    EXPECT_EQ(neither.timerWhite, 0);
    EXPECT_GT(both.timerWhite, 5);
    // The berserker's orange over the floor: more red than blue, unlike the floor alone.
    EXPECT_GT(both.ghost.red - both.ghost.blue, neither.ghost.red - neither.ghost.blue + 20)
        << both.ghost.red << "," << both.ghost.green << "," << both.ghost.blue << " over "
        << neither.ghost.red << "," << neither.ghost.green << "," << neither.ghost.blue;
    unsetenv("XDG_DATA_HOME");
}

// The game-speed assist slows a game played live through the run loop's step interval alone,
// with the command line's speed, and is what the run reports
// beside its time; a playback runs at the command line's speed only.
TEST_F(GameplayStateTest, TheGameSpeedAssistStretchesTheStepsOfALiveGameOnly) {
    const struct {
        int32_t assist;
        float speed;
        bool playback;
        double interval;
        const char* note;
    } cases[] = {
        {100, 1.0f, false, 1.0 / 120.0, ""},
        {50, 1.0f, false, 2.0 / 120.0, "at 50% speed"},
        {70, 2.0f, false, 1.0 / (120.0 * 1.4), "at 70% speed"},
        {50, 1.0f, true, 1.0 / 120.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.assist) + (c.playback ? " playback" : " live"));
        session_->setLevel(Settings::GAME_SPEED, c.assist);
        session_->launch.speed = c.speed;
        session_->launch.inputSession.reset();
        if (c.playback) {
            session_->launch.inputSession = InputSession::loadFile(
                std::string(DRIFTMOOR_SOURCE_DIR) + "/tests/fixtures/sessions/spy.session",
                nullptr);
            ASSERT_NE(session_->launch.inputSession, nullptr);
        }
        startGame();
        ASSERT_NE(gameplay_->runLoop(), nullptr);
        EXPECT_NEAR(gameplay_->runLoop()->stepInterval(), c.interval, 1e-6);
        EXPECT_EQ(session_->runSpeedNote(), c.note);
        manager_->setScreen(&splash_);
        manager_.reset();
        manager_ = ScreenManager::create();
    }
    session_->launch.inputSession.reset();
}

// In the keep's first rooms the player standing by a sign sees its text in a box; with
// DRIFTMOOR_SAVE_SIGNS naming a folder, each such frame is kept there as ROOM-N.png.
TEST_F(GameplayStateTest, TheKeepsSignsShowTheirTextsInTheGame) {
    constexpr int WIDTH = 960;
    constexpr int HEIGHT = 540;
    surface_->resize(WIDTH, HEIGHT);
    g_windowWidth = WIDTH;
    g_windowHeight = HEIGHT;
    startGame();
    ASSERT_NE(gameplay_->simulation(), nullptr);
    GameStateModel& game = *gameplay_->simulation()->gameStateModel();
    const char* const folder = std::getenv("DRIFTMOOR_SAVE_SIGNS");
    // The exit into each room, from the start on ("" for the start room itself).
    const std::pair<const char*, const char*> rooms[] = {{"", "entry_hall"},
                                                         {"entry_hall_east", "guard_corridor"},
                                                         {"guard_corridor_east", "armory"},
                                                         {"armory_north", "barracks"},
                                                         {"barracks_north", "treasury"},
                                                         {"barracks_east", "gatehouse"}};
    for (const auto& [exitName, roomName] : rooms) {
        SCOPED_TRACE(roomName);
        if (*exitName != '\0') {
            game.pendingExitName = Atom::fromString(exitName);
            game.exit();
        }
        ASSERT_NE(game.currentRoomState, nullptr);
        ASSERT_EQ(std::string(game.currentRoomState->name.c_str()), roomName);
        const std::string file = game.dungeon->roomFiles[game.currentRoomIndex];
        auto* room =
            session_->resourceManager->referenceResource<DungeonRoomModel>("dungeonRoom", file);
        ASSERT_NE(room, nullptr);
        const std::vector<RoomSign> signs = room->signs;
        session_->resourceManager->releaseResource("dungeonRoom", file);
        ASSERT_FALSE(signs.empty());
        // A room fades in from black as it is entered: the signs are read once it has.
        EXPECT_TRUE(draw());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (size_t index = 0; index < signs.size(); ++index) {
            game.player->position = {signs[index].position.x + 0.8f, signs[index].position.y};
            game.player->lastPosition = game.player->position;
            EXPECT_TRUE(draw());
            // The box's brass rim crosses the lower part of the frame.
            const int rimRow = static_cast<int>((StatusBar::SIGN_BOX_BOTTOM - 0.004f + 1.0f) /
                                                2.0f * static_cast<float>(HEIGHT));
            const Rgba rim = surface_->pixel(WIDTH / 2, rimRow);
            EXPECT_NEAR(rim[0], 0xC8, 10);
            EXPECT_NEAR(rim[1], 0xA0, 10);
            EXPECT_NEAR(rim[2], 0x48, 10);
            if (folder != nullptr) {
                std::vector<uint8_t> pixels = surface_->readPixels();
                auto image = BitmapImage::createWithPixels(PIXEL_FORMAT_RGBA, WIDTH, HEIGHT,
                                                           WIDTH * 4, pixels.data());
                PNGImageIO::writePNGFile(
                    *image,
                    std::string(folder) + "/" + roomName + "-" + std::to_string(index + 1) + ".png",
                    PIXEL_FORMAT_RGBA, true);
            }
        }
    }
}
