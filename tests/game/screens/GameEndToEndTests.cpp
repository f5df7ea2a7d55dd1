#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "RequireGL.h"
#include "graphics/PNGImageIO.h"

namespace {

class GameEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override { REQUIRE_OR_SKIP(GameProcess::unavailableReason()); }

    // From the splash menu into a game with the first class. A fresh home folder shows the
    // instructions on the way.
    void enterGame(GameProcess& game) {
        GameProcess::Picture picture;
        ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu, &picture))
            << "splash menu not shown; black share " << picture.blackShare;
        ASSERT_TRUE(game.pressKeys({"Return", "Return", "Return"}));
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame, &picture))
            << "game not shown; black share " << picture.blackShare << "\n"
            << game.errors();
    }

    // Pause menu, "End game" (asking first), back on the splash menu, and "Quit" by Escape
    // (twice: it asks too).
    void endGameAndQuit(GameProcess& game) {
        ASSERT_TRUE(game.pressKeys({"Escape", "Down", "Return", "Return"}));
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << "not back on the splash menu";
        ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
        EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
    }
};

TEST_F(GameEndToEndTest, MenusLeadIntoTheGameWhichPausesResumesAndEnds) {
    GameProcess game;
    // A session to play back that cannot be read is named with the reason, and the game is
    // played live as without one.
    const std::string missing = (game.scratch() / "missing.session").string();
    ASSERT_TRUE(game.start({"-playback", missing}));
    enterGame(game);
    const std::string warning = "Warning: Couldn't read the input session " + missing +
                                ": No such file or directory; starting without playback\n";
    EXPECT_NE(game.errors().find(warning), std::string::npos) << game.errors();
    EXPECT_EQ(game.output().find("will be played back"), std::string::npos) << game.output();

    GameProcess::Picture playing;
    ASSERT_TRUE(game.readWindow(&playing));
    ASSERT_TRUE(game.pressKeys({"Escape"}));
    GameProcess::Picture paused;
    EXPECT_TRUE(game.waitForPicture(
        10.0, [&](const auto& p) { return p.meanBrightness < playing.meanBrightness * 0.5; },
        &paused))
        << "not dimmed by the pause menu: " << paused.meanBrightness << " vs "
        << playing.meanBrightness;
    ASSERT_TRUE(game.pressKeys({"Escape"}));
    EXPECT_TRUE(game.waitForPicture(10.0, [&](const auto& p) {
        return p.meanBrightness > playing.meanBrightness * 0.7;
    })) << "not resumed";

    endGameAndQuit(game);
    // The instructions were seen on the way in and remembered.
    std::ifstream preferences(game.home() / ".config/driftmoor_preferences.json");
    std::string text((std::istreambuf_iterator<char>(preferences)), {});
    EXPECT_NE(text.find("seen_instructions"), std::string::npos) << text;
}

// Share of one core the game uses over `seconds` of waiting.
double processorShare(const GameProcess& game, double seconds) {
    const double processorBefore = game.processorSeconds();
    const double started = monotonicSeconds();
    usleep(static_cast<useconds_t>(seconds * 1e6));
    const double processor = game.processorSeconds() - processorBefore;
    return processor / (monotonicSeconds() - started);
}

// A screen that shows nothing new leaves the processor alone: the splash menu, the pause menu
// and a game whose window lost the focus each cost under 5 % of a core.
TEST_F(GameEndToEndTest, IdleScreensLeaveTheProcessorAlone) {
    constexpr double MEASURED_SECONDS = 5.0;
    constexpr double MOST = 0.05;
    GameProcess game;
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    ASSERT_GE(game.processorSeconds(), 0.0);
    EXPECT_LT(processorShare(game, MEASURED_SECONDS), MOST) << "on the splash menu";

    ASSERT_TRUE(game.pressKeys({"Return", "Return", "Return"}));
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame));
    GameProcess::Picture playing;
    ASSERT_TRUE(game.readWindow(&playing));
    ASSERT_TRUE(game.pressKeys({"Escape"}));
    ASSERT_TRUE(game.waitForPicture(
        10.0, [&](const auto& p) { return p.meanBrightness < playing.meanBrightness * 0.5; }));
    EXPECT_LT(processorShare(game, MEASURED_SECONDS), MOST) << "on the pause menu";

    ASSERT_TRUE(game.pressKeys({"Escape"}));
    ASSERT_TRUE(game.waitForPicture(
        10.0, [&](const auto& p) { return p.meanBrightness > playing.meanBrightness * 0.7; }));
    ASSERT_TRUE(game.moveFocusAway());
    usleep(500000);
    EXPECT_LT(processorShare(game, MEASURED_SECONDS), MOST) << "playing, without the focus";

    ASSERT_TRUE(game.waitForWindow(10.0));
    endGameAndQuit(game);
}

// The steps and fingerprint the game prints with "-debug" when a game ends.
std::string finalState(const std::string& output) {
    std::smatch match;
    static const std::regex line("Game ended after [0-9]+ steps in state [0-9A-F]{16}");
    if (std::regex_search(output, match, line)) {
        return match.str();
    }
    return "";
}

TEST_F(GameEndToEndTest, RecordedGamePlaysBackToTheSameState) {
    std::string recordPath;
    std::string recorded;
    {
        GameProcess game;
        recordPath =
            (game.scratch().parent_path() / (game.scratch().filename().string() + ".session"))
                .string();
        ASSERT_TRUE(game.start({"-record", recordPath, "-debug"}));
        enterGame(game);
        // Walk right and swing, then leave through the pause menu by the bound keys, so that
        // the recording holds the way out too.
        ASSERT_TRUE(game.holdKey("Right", true));
        usleep(400000);
        ASSERT_TRUE(game.pressKeys({"space", "Up"}));
        ASSERT_TRUE(game.holdKey("Right", false));
        ASSERT_TRUE(game.pressKeys({"p", "Down", "space", "space"}));
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
        ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
        EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
        recorded = finalState(game.output());
        ASSERT_FALSE(recorded.empty()) << game.output();
    }
    {
        GameProcess game;
        ASSERT_TRUE(game.start({"-playback", recordPath, "-debug"}));
        ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
        // "Start game" starts the playback, which ends the game by itself.
        ASSERT_TRUE(game.pressKeys({"Return"}));
        ASSERT_TRUE(game.waitForOutput("Game ended", 30.0)) << game.output();
        EXPECT_NE(game.output().find("Input will be played back from \"" + recordPath + "\"\n"),
                  std::string::npos)
            << game.output();
        EXPECT_EQ(finalState(game.output()), recorded);
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
        ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
        EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
    }
    std::filesystem::remove(recordPath);
}

uint32_t littleEndian(const std::string& bytes, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; i--) {
        value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

uint32_t bigEndian32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++) {
        value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    }
    return value;
}

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
}

// A session of the first class that walks right from step 0 to step `steps`.
void writeWalkSession(const std::filesystem::path& path, uint32_t steps) {
    std::string session;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; i++) {
            session.push_back(static_cast<char>(value >> (8 * i)));
        }
    };
    put(0, 2);  // format version
    put(4, 4);  // start data: the player class, Berserker
    put(0, 4);
    put(7, 2);  // the actions
    for (const char* action : {"left", "right", "down", "up", "attack", "special", "pause"}) {
        session.append(action, std::strlen(action) + 1);
    }
    put(0, 4);  // "right" down at step 0
    put(1, 2);
    put(steps, 4);  // and up again
    put(1, 2);
    std::ofstream(path, std::ios::binary) << session;
}

// Launches the game to export the playback of a walk of `steps` steps into `folder`, and starts
// the game from the splash menu; the export then runs.
void startWalkExport(GameProcess& game, uint32_t steps, const std::filesystem::path& folder) {
    const std::filesystem::path sessionPath = game.scratch() / "walk.session";
    writeWalkSession(sessionPath, steps);
    ASSERT_TRUE(
        game.start({"-playback", sessionPath.string(), "-exportPlayback", folder.string()}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    ASSERT_TRUE(game.pressKeys({"Return"}));
}

TEST_F(GameEndToEndTest, ExportWritesNumberedFullHDFramesAndMatchingAudio) {
    GameProcess game;
    const std::filesystem::path folder = game.scratch() / "export";
    ASSERT_NO_FATAL_FAILURE(startWalkExport(game, 40, folder));
    ASSERT_TRUE(game.waitForOutput("Exported 21 frames", 50.0)) << game.output() << game.errors();
    EXPECT_NE(game.output().find("Exported frame 21\n"), std::string::npos);

    // The frame applying the last record (step 40, the first of the 21st pair) is the last one.
    for (unsigned frame = 1; frame <= 22; frame++) {
        const std::filesystem::path path = folder / ("frame" + std::to_string(frame) + ".png");
        if (frame == 22) {
            EXPECT_FALSE(std::filesystem::exists(path));
            break;
        }
        const std::string png = fileBytes(path);
        ASSERT_GE(png.size(), 24u) << path;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(bigEndian32(png, 16), 1920u) << path;
        EXPECT_EQ(bigEndian32(png, 20), 1080u) << path;
    }
    const std::string wav = fileBytes(folder / "audio.wav");
    ASSERT_EQ(wav.size(), 44u + 21u * 2940u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(wav, 16, 4), 16u);
    EXPECT_EQ(littleEndian(wav, 20, 2), 1u);
    EXPECT_EQ(littleEndian(wav, 22, 2), 2u);
    EXPECT_EQ(littleEndian(wav, 24, 4), 44100u);
    EXPECT_EQ(littleEndian(wav, 28, 4), 176400u);
    EXPECT_EQ(littleEndian(wav, 32, 2), 4u);
    EXPECT_EQ(littleEndian(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(littleEndian(wav, 40, 4), 21u * 2940u);

    // The game goes on live after the export.
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame));
    endGameAndQuit(game);
}

TEST_F(GameEndToEndTest, ExportIsUnchangedByFullscreenAndFocusChangesAndTheGameEndsNormally) {
    // Every exported file of a 60-step walk, by name.
    auto exportWalk = [this](bool disturb, std::map<std::string, std::string>* files) {
        GameProcess game;
        const std::filesystem::path folder = game.scratch() / "export";
        ASSERT_NO_FATAL_FAILURE(startWalkExport(game, 60, folder));
        if (disturb) {
            ASSERT_TRUE(game.waitForOutput("Exported frame 2\n", 50.0)) << game.output();
            ASSERT_TRUE(game.pressKeys({"alt+Return"}));
            ASSERT_TRUE(game.moveFocusAway());
            ASSERT_EQ(game.output().find("Exported 31 frames"), std::string::npos)
                << "the export ended before it could be disturbed";
        }
        ASSERT_TRUE(game.waitForOutput("Exported 31 frames", 120.0))
            << game.output() << game.errors();
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            (*files)[entry.path().filename().string()] = fileBytes(entry.path());
        }
        // The focus comes back, the game goes on live and ends by its menus.
        ASSERT_TRUE(game.waitForWindow(30.0));
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeGame));
        endGameAndQuit(game);
    };
    std::map<std::string, std::string> undisturbed;
    std::map<std::string, std::string> disturbed;
    exportWalk(false, &undisturbed);
    exportWalk(true, &disturbed);
    ASSERT_EQ(undisturbed.size(), 32u);  // 31 frames and the audio
    EXPECT_EQ(undisturbed.count("audio.wav"), 1u);
    for (const auto& [name, bytes] : undisturbed) {
        EXPECT_TRUE(disturbed.count(name) == 1 && disturbed[name] == bytes) << name << " differs";
    }
}

// SIGTERM in the middle of an export ends it as its end does: every frame under its real name is
// whole, audio.wav has a header that tells exactly what it holds, and the game ends by the signal.
TEST_F(GameEndToEndTest, AnExportEndedBySIGTERMLeavesAWholeWAVAndWholeFrames) {
    GameProcess game;
    const std::filesystem::path folder = game.scratch() / "export";
    ASSERT_NO_FATAL_FAILURE(startWalkExport(game, 6000, folder));
    ASSERT_TRUE(game.waitForOutput("Exported frame 8\n", 60.0)) << game.output() << game.errors();
    ASSERT_TRUE(game.sendSignal(SIGTERM));
    EXPECT_EQ(game.waitForExit(60.0), -1) << game.errors();
    EXPECT_EQ(game.endingSignal(), SIGTERM);
    EXPECT_NE(game.output().find("Exported "), std::string::npos);

    const std::string wav = fileBytes(folder / "audio.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(littleEndian(wav, 40, 4), wav.size() - 44);
    EXPECT_EQ((wav.size() - 44) % 2940, 0u);
    EXPECT_GE((wav.size() - 44) / 2940, 8u);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".part"), std::string::npos) << name;
        if (name.rfind("frame", 0) == 0) {
            EXPECT_NE(PNGImageIO::loadPNGFile(entry.path().string(), PIXEL_FORMAT_NATIVE, false),
                      nullptr)
                << name;
        }
    }
}

// Closing the window during an export ends the export at once, as its end does, then the game
// with status 0.
TEST_F(GameEndToEndTest, ClosingTheWindowEndsAnExportAtOnce) {
    GameProcess game;
    const std::filesystem::path folder = game.scratch() / "export";
    ASSERT_NO_FATAL_FAILURE(startWalkExport(game, 6000, folder));
    ASSERT_TRUE(game.waitForOutput("Exported frame 4\n", 60.0)) << game.output() << game.errors();
    ASSERT_TRUE(game.requestClose());
    EXPECT_EQ(game.waitForExit(30.0), 0) << game.errors();
    const std::string wav = fileBytes(folder / "audio.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(littleEndian(wav, 40, 4), wav.size() - 44);
    EXPECT_LT(wav.size(), 44u + 3001u * 2940u);  // well before the walk's end
}

// Ctrl-C in live play ends the game as closing its window does, by that signal.
TEST_F(GameEndToEndTest, SIGINTEndsLivePlayAsAWindowCloseDoes) {
    GameProcess game;
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
    ASSERT_TRUE(game.sendSignal(SIGINT));
    EXPECT_EQ(game.waitForExit(30.0), -1) << game.errors();
    EXPECT_EQ(game.endingSignal(), SIGINT);
    EXPECT_EQ(game.errors().find("ERROR"), std::string::npos) << game.errors();
}

// The fake-pad game waits for its commands on its standard input on a thread of its own; a
// signal or a closed window still ends it as they end the game.
TEST_F(GameEndToEndTest, TheFakePadGameEndsOnASignalOrACloseWhileItWaitsForCommands) {
    const std::filesystem::path fakePad =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "driftmoor-fakepad";
    if (!std::filesystem::exists(fakePad)) {
        GTEST_SKIP() << "the fake-pad game is not built: " << fakePad;
    }
    for (bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "window closed");
        GameProcess game;
        game.setProgram(fakePad);
        ASSERT_TRUE(game.start({}));
        ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
        ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu));
        ASSERT_TRUE(game.writeInput("plug 5\n"));
        ASSERT_TRUE(game.waitForOutput("plugged", 30.0)) << game.output();
        if (bySignal) {
            ASSERT_TRUE(game.sendSignal(SIGTERM));
            EXPECT_EQ(game.waitForExit(30.0), -1) << game.errors();
            EXPECT_EQ(game.endingSignal(), SIGTERM);
        } else {
            ASSERT_TRUE(game.requestClose());
            EXPECT_EQ(game.waitForExit(30.0), 0) << game.errors();
        }
    }
}

TEST_F(GameEndToEndTest, StartsWithBrokenResourcesAndNoAudioDeviceNamingEachFailure) {
    GameProcess game;
    const std::filesystem::path resources = game.scratch() / "Resources";
    std::filesystem::copy(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources", resources,
                          std::filesystem::copy_options::recursive);
    // Two files missing and two cut short inside their headers.
    const char* const missing[] = {"textures/cloud.json", "sounds/plunk.ogg"};
    const char* const cutShort[] = {"textures/gem.png", "sounds/menu_ok.ogg"};
    for (const char* file : missing) {
        std::filesystem::remove(resources / file);
    }
    for (const char* file : cutShort) {
        std::filesystem::resize_file(resources / file, 24);
    }
    game.setWorkingFolder(game.scratch());
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << game.errors();
    const std::string errors = game.errors();
    for (const char* file : missing) {
        EXPECT_NE(errors.find(file), std::string::npos) << file << " not named in\n" << errors;
    }
    for (const char* file : cutShort) {
        EXPECT_NE(errors.find(file), std::string::npos) << file << " not named in\n" << errors;
    }
    EXPECT_NE(errors.find("Warning: No audio output could be opened ("), std::string::npos)
        << errors;
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
}

// Without a sound device only our own lines reach standard error: the sound library's and the
// sound server client's messages about each device and server they tried stay quiet.
TEST_F(GameEndToEndTest, StartsWithoutAnAudioDeviceInAtMostThreeLinesOfErrors) {
    GameProcess game;
    ASSERT_TRUE(game.start({}));
    ASSERT_TRUE(game.waitForWindow(30.0)) << game.errors();
    ASSERT_TRUE(game.waitForPicture(60.0, looksLikeMenu)) << game.errors();
    ASSERT_TRUE(game.pressKeys({"Escape", "Escape"}));
    EXPECT_EQ(game.waitForExit(60.0), 0) << game.errors();
    const std::string errors = game.errors();
    EXPECT_NE(errors.find("Warning: No audio output could be opened ("), std::string::npos)
        << errors;
    EXPECT_LE(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
}

}  // namespace
