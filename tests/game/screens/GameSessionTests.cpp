#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "game/screens/GameSession.h"
#include "graphics/GLTexture.h"

namespace {

// Each test gets its own HOME with a ".config" folder, and its own working folder.
class GameSessionTest : public testing::Test {
  protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        previousHome_ = home ? home : "";
        home_ = std::filesystem::temp_directory_path() /
                ("session-home-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        setenv("HOME", previousHome_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(home_);
    }

    std::filesystem::path preferencesFile() const {
        return home_ / ".config" / "driftmoor_preferences.json";
    }
    std::string readPreferencesFile() const {
        std::ifstream file(preferencesFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::filesystem::path home_;
    std::string previousHome_;
};

// Gives up root in a test's child process, so that folder permissions apply to it as to a player.
void dropRootPrivileges() {
    if (geteuid() == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(nogroup, nogroup, nogroup) != 0 ||
            setresuid(nobody, nobody, nobody) != 0) {
            std::fprintf(stderr, "could not give up root\n");
            std::_Exit(2);
        }
    }
}

}  // namespace

TEST_F(GameSessionTest, FirstStartHasDefaultsAndWritesNothing) {
    auto session = GameSession::create();
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), 15u);
    EXPECT_EQ(session->inputMap->keyboardBindings[4].keyCode, 4u);  // left, A
    EXPECT_TRUE(session->inputMap->isKeyBound(Atom::fromString("pause"), 19));
    EXPECT_TRUE(session->preferenceIsTrue("play_sound"));
    EXPECT_TRUE(session->preferenceIsTrue("play_music"));
    EXPECT_FALSE(session->preferenceIsTrue("fullscreen"));
    EXPECT_FALSE(session->preferenceIsTrue("seen_instructions"));
    EXPECT_EQ(session->inputController->actions.size(), 7u);
    EXPECT_FALSE(std::filesystem::exists(preferencesFile()));

    session->setBooleanPreference("fullscreen", true);
    ASSERT_TRUE(session->savePreferences());
    std::string text = readPreferencesFile();
    for (const char* name : {"fullscreen", "play_sound", "play_music", "seen_instructions"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    EXPECT_EQ(text.find("input_map"), std::string::npos);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / ".config"),
                            std::filesystem::directory_iterator()),
              1);

    auto reread = GameSession::create();
    EXPECT_TRUE(reread->preferenceIsTrue("fullscreen"));
}

// With XDG_CONFIG_HOME an absolute path the settings live in its "driftmoor" folder; a file
// saved before in HOME's ".config" is read until the new place has one, and is left alone.
TEST_F(GameSessionTest, XDGConfigHomeHoldsTheSettingsAndTheOldFileIsStillRead) {
    {
        auto session = GameSession::create();
        session->setBooleanPreference("fullscreen", true);
        ASSERT_TRUE(session->savePreferences());
    }
    const std::string old = readPreferencesFile();
    const std::filesystem::path xdg = home_ / "xdg";
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    const std::filesystem::path moved = xdg / "driftmoor" / "driftmoor_preferences.json";
    EXPECT_EQ(GameSession::preferencesFilePath(), moved.string());
    {
        auto session = GameSession::create();
        EXPECT_TRUE(session->preferenceIsTrue("fullscreen"));
        session->setBooleanPreference("play_music", false);
        ASSERT_TRUE(session->savePreferences());
    }
    ASSERT_TRUE(std::filesystem::exists(moved));
    EXPECT_EQ(readPreferencesFile(), old);
    {
        // The new file wins over the old one.
        auto session = GameSession::create();
        EXPECT_FALSE(session->preferenceIsTrue("play_music"));
        EXPECT_TRUE(session->preferenceIsTrue("fullscreen"));
    }

    // Empty or relative values are ignored.
    for (const char* ignored : {"", "relative/config"}) {
        setenv("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ(GameSession::preferencesFilePath(), preferencesFile().string()) << ignored;
    }
}

TEST_F(GameSessionTest, SavedValuesOverrideDefaultsAndOddFilesAreIgnored) {
    {
        auto session = GameSession::create();
        session->preferences->set("play_music", valueCreateBoolean(false));
        ASSERT_TRUE(session->savePreferences());
    }
    auto session = GameSession::create();
    EXPECT_FALSE(session->preferenceIsTrue("play_music"));
    EXPECT_TRUE(session->preferenceIsTrue("play_sound"));

    for (const char* text : {"[1, 2]", "{\"data\": [\"array\", []]}", "not json", ""}) {
        std::ofstream(preferencesFile()) << text;
        auto defaults = GameSession::create();
        EXPECT_TRUE(defaults->preferenceIsTrue("play_music")) << text;
        EXPECT_EQ(defaults->inputMap->keyboardBindings.size(), 15u) << text;
    }
}

TEST_F(GameSessionTest, StoredBindingsReplaceTheDefaults) {
    {
        auto session = GameSession::create();
        session->inputMap->bindButton(Atom::fromString("attack"), 0x45e, 0x28e, 0);
        session->inputMap->unbindKey(Atom::fromString("pause"), 19);
        ASSERT_TRUE(session->saveControlBindings());
    }
    EXPECT_NE(readPreferencesFile().find("input_map"), std::string::npos);
    auto session = GameSession::create();
    EXPECT_TRUE(session->inputMap->isButtonBound(Atom::fromString("attack"), 0x45e, 0x28e, 0));
    EXPECT_FALSE(session->inputMap->isKeyBound(Atom::fromString("pause"), 19));
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), 14u);
}

// A first start may find no configuration folder, or no home folder at all: saving creates
// them, the settings folder private to the user.
TEST_F(GameSessionTest, SavingCreatesTheMissingSettingsFolder) {
    for (const std::filesystem::path& home : {home_, home_ / "new" / "home"}) {
        std::filesystem::remove_all(home_ / ".config");
        setenv("HOME", home.c_str(), 1);
        auto session = GameSession::create();
        session->setBooleanPreference("play_sound", false);
        ASSERT_TRUE(session->savePreferences()) << home;
        EXPECT_EQ(std::filesystem::status(home / ".config").permissions(),
                  std::filesystem::perms::owner_all)
            << home;
        EXPECT_FALSE(GameSession::create()->preferenceIsTrue("play_sound")) << home;
    }
}

TEST_F(GameSessionTest, SavingWhereNoFolderCanBeReportsTheFileAndKeepsTheValues) {
    std::filesystem::remove_all(home_ / ".config");
    std::ofstream(home_ / ".config") << "a file where the folder belongs";
    auto session = GameSession::create();
    session->setBooleanPreference("play_sound", false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(session->savePreferences());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Couldn't save settings: " + preferencesFile().string() +
                  ": Not a directory (20)\n");
    EXPECT_FALSE(session->preferenceIsTrue("play_sound"));
}

TEST_F(GameSessionTest, AnInputSessionThatCannotBeReadIsNamedWithTheReasonInOneLine) {
    // Version 0, the start data (class 0), one action "left", then the records.
    const std::string header("\0\0\4\0\0\0\0\0\0\0\1\0left\0", 17);
    const std::string goodRecord("\5\0\0\0\0\0", 6);
    const std::string badRecord("\5\0\0\0\1\0", 6);  // action 1 of 1
    const struct {
        const char* name;
        std::string bytes;  // none: the file does not exist
        const char* reason;
    } cases[] = {
        {"good.session", header + goodRecord, nullptr},
        {"missing.session", "", "No such file or directory"},
        {"folder.session", "", "Is a directory"},
        {"version1.session", "\1" + header.substr(1), "unsupported format version"},
        {"cut.session", header.substr(0, 15), "the data end inside the header or an action name"},
        {"index.session", header + badRecord, "a record names an action the file does not list"},
    };
    std::filesystem::create_directory(home_ / "folder.session");
    for (const auto& file : cases) {
        const std::filesystem::path path = home_ / file.name;
        if (!file.bytes.empty()) {
            std::ofstream(path, std::ios::binary) << file.bytes;
        }
        auto session = GameSession::create();
        testing::internal::CaptureStderr();
        const bool loaded = session->loadInputSession(path.string());
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, file.reason == nullptr) << file.name;
        EXPECT_EQ(session->inputSession != nullptr, loaded) << file.name;
        EXPECT_EQ(errors, file.reason == nullptr
                              ? ""
                              : "Warning: Couldn't read the input session " + path.string() + ": " +
                                    file.reason + "; starting without playback\n");
    }

    // A file the player may not read; root reads anything, so the player is a child that is not.
    const std::filesystem::path locked = home_ / "good.session";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    EXPECT_EXIT(
        {
            dropRootPrivileges();
            auto session = GameSession::create();
            std::exit(!session->loadInputSession(locked.string()) && !session->inputSession ? 0
                                                                                            : 1);
        },
        testing::ExitedWithCode(0),
        "Warning: Couldn't read the input session " + locked.string() + ": Permission denied");
}

TEST_F(GameSessionTest, LoaderFailuresAreReportedOnEveryReference) {
    std::filesystem::path folder = home_ / "resources";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "texture.json")
        << R"({"format_version": 1, "image_name": ")" << (folder / "missing.png").string()
        << R"(", "bitmap_data_format": "GL_RGBA", "bitmap_data_type": "GL_UNSIGNED_BYTE",)"
        << R"( "min_filter": "GL_LINEAR", "mag_filter": "GL_LINEAR", "wrap_s": "GL_REPEAT",)"
        << R"( "wrap_t": "GL_REPEAT", "auto_blend_mode": "AUTO_BLEND_MODE_OPAQUE",)"
        << R"( "auto_mipmap": false, "anisotropic_filter": false})";
    std::ofstream(folder / "broken.json") << "{";
    auto session = GameSession::create();
    std::string texturePath = (folder / "texture.json").string();
    for (int attempt = 0; attempt < 2; attempt++) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(session->resourceManager->referenceResource("texture", texturePath), nullptr);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("as a png file"), std::string::npos) << errors;
    }
    testing::internal::CaptureStderr();
    std::string brokenPath = (folder / "broken.json").string();
    EXPECT_EQ(session->resourceManager->referenceResource("texture_atlas", brokenPath), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Couldn't load " + brokenPath + " as a json file (error 102)\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(session->resourceManager->referenceResource("vorbis", "nothing.ogg"), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(GameSessionTest, LoadsTheShippedDungeonAndItsRooms) {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources");
    auto session = GameSession::create();
    void* dungeon =
        session->resourceManager->referenceResource("dungeon", "dungeons/dungeon0/dungeon0.json");
    EXPECT_NE(dungeon, nullptr);
    session->resourceManager->releaseResource("dungeon", "dungeons/dungeon0/dungeon0.json");
    std::filesystem::current_path(previous);
}

TEST_F(GameSessionTest, ATruncatedFileGivesTheDefaultsAndTheNextSaveIsWhole) {
    {
        auto session = GameSession::create();
        session->setBooleanPreference("play_music", false);
        session->inputMap->unbindKey(Atom::fromString("pause"), 19);
        ASSERT_TRUE(session->saveControlBindings());
    }
    std::string whole = readPreferencesFile();
    for (size_t length = 0; length < whole.size(); length += 1 + whole.size() / 40) {
        SCOPED_TRACE(length);
        std::ofstream(preferencesFile(), std::ios::trunc) << whole.substr(0, length);
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(session->preferenceIsTrue("play_music"));
        EXPECT_TRUE(session->inputMap->isKeyBound(Atom::fromString("pause"), 19));
        EXPECT_EQ(session->inputMap->keyboardBindings.size(), 15u);

        session->setBooleanPreference("fullscreen", true);
        ASSERT_TRUE(session->saveControlBindings());
        auto reread = GameSession::create();
        EXPECT_TRUE(reread->preferenceIsTrue("fullscreen"));
        EXPECT_EQ(reread->inputMap->keyboardBindings.size(), 15u);
    }
}

TEST_F(GameSessionTest, AReadOnlySettingsFolderKeepsTheSettingsInMemoryAndSaysSo) {
    {
        auto session = GameSession::create();
        session->setBooleanPreference("play_sound", false);
        ASSERT_TRUE(session->savePreferences());
    }
    const std::string stored = readPreferencesFile();
    std::filesystem::permissions(
        home_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
    std::filesystem::permissions(preferencesFile(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    std::filesystem::permissions(
        home_ / ".config",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
            std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
            std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    // Root writes anywhere, so the player's side runs in a child that is not root.
    EXPECT_EXIT(
        {
            dropRootPrivileges();
            bool kept = false;
            {
                auto session = GameSession::create();
                session->setBooleanPreference("play_music", false);
                session->inputMap->unbindKey(Atom::fromString("pause"), 19);
                const bool saved = session->saveControlBindings() || session->savePreferences();
                kept = !saved && !session->preferenceIsTrue("play_sound") &&
                       !session->preferenceIsTrue("play_music") &&
                       !session->inputMap->isKeyBound(Atom::fromString("pause"), 19);
            }
            std::exit(kept ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Error: Couldn't save settings: [^ ]*driftmoor_preferences.json: Permission denied "
        "\\(13\\)");
    std::filesystem::permissions(home_ / ".config", std::filesystem::perms::owner_all);
    // The stored file is untouched and nothing was left beside it.
    EXPECT_EQ(readPreferencesFile(), stored);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / ".config"),
                            std::filesystem::directory_iterator()),
              1);
}

namespace {

// Volume and speed levels are ordinary entries of the preferences file; what a file holds is read
// within range and on the steps, anything that is not a number as the default, and the mixer
// follows the volumes from the first read on.
TEST_F(GameSessionTest, LevelsReadWithinTheirRangeAndTheMixerFollowsTheVolumes) {
    const struct {
        DataValue stored;  // "sound_volume" as the file holds it
        int32_t level;
    } cases[] = {
        {valueCreateInt32(60), 60},       {valueCreateInt32(65), 60},
        {valueCreateInt32(250), 100},     {valueCreateInt32(-20), 0},
        {valueCreateDouble(42.5), 40},    {valueCreateString("loud"), 100},
        {valueCreateBoolean(false), 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        {
            auto writer = GameSession::create();
            writer->preferences->set("sound_volume", c.stored);
            writer->preferences->set("game_speed", valueCreateInt32(20));
            ASSERT_TRUE(writer->savePreferences());
            AudioManager::setSoundVolume(100);
        }
        auto session = GameSession::create();
        EXPECT_EQ(session->level(GameSession::SOUND_VOLUME), c.level);
        EXPECT_EQ(AudioManager::soundGain(), AudioManager::FULL_VOLUME * c.level / 100);
        EXPECT_EQ(session->level(GameSession::MUSIC_VOLUME), 100);
        EXPECT_EQ(session->level(GameSession::GAME_SPEED), 50);
    }
    auto session = GameSession::create();
    session->setLevel(GameSession::MUSIC_VOLUME, 30);
    EXPECT_EQ(AudioManager::musicGain(), AudioManager::FULL_VOLUME * 30 / 100);
    session->setLevel(GameSession::SOUND_VOLUME, 100);
    ASSERT_TRUE(session->savePreferences());
    EXPECT_EQ(GameSession::create()->level(GameSession::MUSIC_VOLUME), 30);
    EXPECT_NE(readPreferencesFile().find("\"music_volume\",\n\t\t\"DATA_TYPE_INT32\",\n\t\t30,"),
              std::string::npos)
        << readPreferencesFile();
    session->setLevel(GameSession::MUSIC_VOLUME, 100);
    EXPECT_EQ(AudioManager::musicGain(), AudioManager::FULL_VOLUME);
}

// Without HOME (and without XDG_CONFIG_HOME) there is no settings folder: the settings live in
// memory, as one warning says, and nothing is written, "/.config" least of all.
TEST_F(GameSessionTest, WithoutAHomeTheSettingsLiveInMemoryOnly) {
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        if (home == nullptr) {
            unsetenv("HOME");
        } else {
            setenv("HOME", home, 1);
        }
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        session->setBooleanPreference("play_music", false);
        EXPECT_TRUE(session->savePreferences());
        EXPECT_TRUE(session->saveControlBindings());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Warning: HOME is not set: the settings are kept only until the game ends\n");
        EXPECT_FALSE(session->settingsAreSaved());
        EXPECT_FALSE(session->preferenceIsTrue("play_music"));
    }
    EXPECT_FALSE(std::filesystem::exists("/.config/driftmoor_preferences.json"));
}

// A save that fails is said in the window once, however often it fails again; standard error
// hears of every failure.
TEST_F(GameSessionTest, AFailedSaveIsSaidInTheWindowOnce) {
    std::filesystem::remove_all(home_ / ".config");
    std::ofstream(home_ / ".config") << "a file where the folder belongs";
    auto session = GameSession::create();
    std::vector<std::string> notices;
    session->showNotice = [&](const std::string& text) { notices.push_back(text); };
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; attempt++) {
        EXPECT_FALSE(session->savePreferences());
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    EXPECT_EQ(notices, std::vector<std::string>{"Settings not saved: " +
                                                preferencesFile().string() + ": Not a directory"});
}

}  // namespace
