/*
 * Tests how a game session loads, repairs and saves the player's settings and key bindings, and
 * how it loads input recordings and resources. The fixture points HOME at a fresh folder before
 * each test, and a session finds its file through the environment, so the variables must be right
 * before GameSession::create() is called. The usual pattern is that one session saves, or the test
 * writes a file by hand, and a newly created session shows what was really stored. Messages are
 * checked by capturing standard error around the calls, and cases that depend on folder
 * permissions run in a child process that has given up root.
 */
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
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

// Binary mode and iterators keep every byte, zero bytes included, so damaged files can be compared
// exactly. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each test gets its own HOME with a ".config" folder, and its own working folder.
class GameSessionTest : public testing::Test {
  protected:
    // The process id and the test's name together keep test programs that run at the same time out
    // of each other's folders.
    void SetUp() override {
        const char* home = std::getenv("HOME");
        // A std::string cannot be built from a null pointer, so an unset HOME is remembered as an
        // empty one.
        previousHome_ = home ? home : "";
        home_ = std::filesystem::temp_directory_path() /
                ("session-home-" + std::to_string(getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(home_ / ".config");
        setenv("HOME", home_.c_str(), 1);
        // An absolute value inherited from the developer's shell would win over HOME and lead the
        // session away from the test's folder.
        unsetenv("XDG_CONFIG_HOME");
    }
    // The environment belongs to the whole process, so what a test changed there has to be undone
    // for the tests after it.
    void TearDown() override {
        setenv("HOME", previousHome_.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(home_);
    }

    // Spelled out here instead of asking GameSession, so that the tests notice when the place or
    // the name changes.
    std::filesystem::path preferencesFile() const {
        return home_ / ".config" / "driftmoor_preferences.json";
    }
    std::string readPreferencesFile() const {
        std::ifstream file(preferencesFile());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Stays the fixture's own folder even where a test points HOME elsewhere; TearDown removes
    // this one.
    std::filesystem::path home_;
    std::string previousHome_;
};

// Gives up root in a test's child process, so that folder permissions apply to it as to a player.
void dropRootPrivileges() {
    // A process that is not root is left as it is.
    if (geteuid() == 0) {
        const gid_t nogroup = 65534;
        const uid_t nobody = 65534;
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. Setting the real, effective and saved ids together leaves no way back to root.
        if (setgroups(0, nullptr) != 0 || setresgid(nogroup, nogroup, nogroup) != 0 ||
            setresuid(nobody, nobody, nobody) != 0) {
            std::fprintf(stderr, "could not give up root\n");
            // Ends the child with a status other than the 0 that the tests expect, so a failure
            // here cannot pass for a result.
            std::_Exit(2);
        }
    }
}

}  // namespace

// Creating a session only reads; the file appears with the first save. The counts of 15 keys and 7
// actions are the shipped defaults, and other tests use the 15 to recognise them.
TEST_F(GameSessionTest, FirstStartHasDefaultsAndWritesNothing) {
    auto session = GameSession::create();
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), 15u);
    // Checks a place in the list and not just a binding, so reordering the defaults breaks this
    // line.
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
    // One value was changed, yet the file names all four settings.
    for (const char* name : {"fullscreen", "play_sound", "play_music", "seen_instructions"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    // savePreferences() leaves out bindings that nobody changed; StoredBindingsReplaceTheDefaults
    // shows them written by saveControlBindings().
    EXPECT_EQ(text.find("input_map"), std::string::npos);
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / ".config"),
                            std::filesystem::directory_iterator()),
              1);

    // The first session has the value in memory anyway; only a new one proves that it reached the
    // disk.
    auto reread = GameSession::create();
    EXPECT_TRUE(reread->preferenceIsTrue("fullscreen"));
}

// With XDG_CONFIG_HOME an absolute path the settings live in its "driftmoor" folder; a file
// saved before in HOME's ".config" is read until the new place has one, and is left alone.
TEST_F(GameSessionTest, XDGConfigHomeHoldsTheSettingsAndTheOldFileIsStillRead) {
    {
        // XDG_CONFIG_HOME is still unset here, so this save goes to the old place under HOME.
        auto session = GameSession::create();
        session->setBooleanPreference("fullscreen", true);
        ASSERT_TRUE(session->savePreferences());
    }
    const std::string old = readPreferencesFile();
    // Nothing has created this folder, so the save below has to make both it and the "driftmoor"
    // folder inside.
    const std::filesystem::path xdg = home_ / "xdg";
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    const std::filesystem::path moved = xdg / "driftmoor" / "driftmoor_preferences.json";
    EXPECT_EQ(GameSession::preferencesFilePath(), moved.string());
    {
        auto session = GameSession::create();
        // The new place holds no file yet, so this true can only come from the old one.
        EXPECT_TRUE(session->preferenceIsTrue("fullscreen"));
        session->setBooleanPreference("play_music", false);
        ASSERT_TRUE(session->savePreferences());
    }
    ASSERT_TRUE(std::filesystem::exists(moved));
    // Byte for byte the same: the save went to the new place and did not touch the old file.
    EXPECT_EQ(readPreferencesFile(), old);
    {
        // The new file wins over the old one.
        auto session = GameSession::create();
        // Only the new file holds this false; the old one was saved with music still on.
        EXPECT_FALSE(session->preferenceIsTrue("play_music"));
        // This session changed only the music, so the value read from the old file was carried
        // over into the new one.
        EXPECT_TRUE(session->preferenceIsTrue("fullscreen"));
    }

    // Empty or relative values are ignored.
    for (const char* ignored : {"", "relative/config"}) {
        // setenv with an empty string leaves the variable set, which is a different case from
        // unsetting it.
        setenv("XDG_CONFIG_HOME", ignored, 1);
        EXPECT_EQ(GameSession::preferencesFilePath(), preferencesFile().string()) << ignored;
    }
}

TEST_F(GameSessionTest, SavedValuesOverrideDefaultsAndOddFilesAreIgnored) {
    {
        auto session = GameSession::create();
        // Writes straight into the table, without setBooleanPreference(), and is saved all the
        // same.
        session->preferences->set("play_music", valueCreateBoolean(false));
        ASSERT_TRUE(session->savePreferences());
    }
    auto session = GameSession::create();
    EXPECT_FALSE(session->preferenceIsTrue("play_music"));
    // A setting nobody changed keeps its default beside the one that was stored.
    EXPECT_TRUE(session->preferenceIsTrue("play_sound"));

    // Two texts that are valid JSON of the wrong form, one that is no JSON, and an empty file.
    // Each must give the defaults: music on, although the session above had stored it as off, and
    // all 15 keys.
    for (const char* text : {"[1, 2]", "{\"data\": [\"array\", []]}", "not json", ""}) {
        std::ofstream(preferencesFile()) << text;
        auto defaults = GameSession::create();
        EXPECT_TRUE(defaults->preferenceIsTrue("play_music")) << text;
        EXPECT_EQ(defaults->inputMap->keyboardBindings.size(), 15u) << text;
    }
}

// Stored bindings take the place of the default set and are not merged into it; otherwise the
// removed pause key would come back at the next start.
TEST_F(GameSessionTest, StoredBindingsReplaceTheDefaults) {
    {
        auto session = GameSession::create();
        session->inputMap->bindButton(Atom::fromString("attack"), 0x45e, 0x28e, 0);
        // Pause gets a button before it loses its key, so it is never without a binding and the
        // repair tested below does not set in.
        session->inputMap->bindButton(Atom::fromString("pause"), 0x45e, 0x28e, 7);
        session->inputMap->unbindKey(Atom::fromString("pause"), 19);
        ASSERT_TRUE(session->saveControlBindings());
    }
    EXPECT_NE(readPreferencesFile().find("input_map"), std::string::npos);
    auto session = GameSession::create();
    EXPECT_TRUE(session->inputMap->isButtonBound(Atom::fromString("attack"), 0x45e, 0x28e, 0));
    EXPECT_FALSE(session->inputMap->isKeyBound(Atom::fromString("pause"), 19));
    // Only keys are counted here: 15 defaults less the one removed give 14, and the two buttons
    // are not among them.
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), 14u);
}

// Stored bindings that leave an action with nothing at all (an empty "keyboard_bindings") give
// it its default keys back, with a warning, and leave the actions that have bindings alone.
TEST_F(GameSessionTest, ActionsLeftWithoutAnyBindingGetTheirDefaultsBack) {
    {
        auto session = GameSession::create();
        // Takes the keys from every action; the next line gives "attack" a single one, so it is
        // the only action saved with a binding.
        session->inputMap->keyboardBindings.clear();
        session->inputMap->bindKey(Atom::fromString("attack"), 4);  // A, a default of "left"
        ASSERT_TRUE(session->saveControlBindings());
    }
    testing::internal::CaptureStderr();
    auto session = GameSession::create();
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("Warning: The action \"left\" had no key or button; it has its default "
                          "keys again\n"),
              std::string::npos)
        << errors;
    // An action that still has a binding is not named in the warnings.
    EXPECT_EQ(errors.find("\"attack\""), std::string::npos) << errors;
    EXPECT_TRUE(session->inputMap->isKeyBound(Atom::fromString("left"), 80));
    // Key 4 is a default of "left" but now belongs to "attack". The repair brings back only the
    // default that is free, key 80, so no key ends up with two actions.
    EXPECT_FALSE(session->inputMap->isKeyBound(Atom::fromString("left"), 4));
    EXPECT_TRUE(session->inputMap->isKeyBound(Atom::fromString("attack"), 4));
    // "attack" has one stored key, and that is enough: its own default 44 is not added.
    EXPECT_FALSE(session->inputMap->isKeyBound(Atom::fromString("attack"), 44));
    EXPECT_TRUE(session->inputMap->isKeyBound(Atom::fromString("pause"), 19));
}

// A first start may find no configuration folder, or no home folder at all: saving creates
// them, the settings folder private to the user.
TEST_F(GameSessionTest, SavingCreatesTheMissingSettingsFolder) {
    // In the first round only ".config" is missing; in the second the home folder and its parent
    // are missing too.
    for (const std::filesystem::path& home : {home_, home_ / "new" / "home"}) {
        // The fixture made this folder, and the first round makes it again, so it goes at the
        // start of each round.
        std::filesystem::remove_all(home_ / ".config");
        // Replaces the HOME set by the fixture; the second path still lies inside home_, so
        // TearDown removes it as well.
        setenv("HOME", home.c_str(), 1);
        auto session = GameSession::create();
        session->setBooleanPreference("play_sound", false);
        ASSERT_TRUE(session->savePreferences()) << home;
        // owner_all is mode 0700: no access for the group or for others.
        EXPECT_EQ(std::filesystem::status(home / ".config").permissions(),
                  std::filesystem::perms::owner_all)
            << home;
        EXPECT_FALSE(GameSession::create()->preferenceIsTrue("play_sound")) << home;
    }
}

TEST_F(GameSessionTest, SavingWhereNoFolderCanBeReportsTheFileAndKeepsTheValues) {
    std::filesystem::remove_all(home_ / ".config");
    // A plain file with the folder's name makes the path impossible to create, and this works for
    // root too, whom permissions would not stop.
    std::ofstream(home_ / ".config") << "a file where the folder belongs";
    // Creation succeeds all the same; only the save below meets the problem.
    auto session = GameSession::create();
    session->setBooleanPreference("play_sound", false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(session->savePreferences());
    // The exact text fixes three things: the full path, the system's reason, and its number, 20
    // for ENOTDIR.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Couldn't save settings: " + preferencesFile().string() +
                  ": Not a directory (20)\n");
    // The failed save does not take the change back, so the player keeps the setting for this run.
    EXPECT_FALSE(session->preferenceIsTrue("play_sound"));
}

TEST_F(GameSessionTest, AnInputSessionThatCannotBeReadIsNamedWithTheReasonInOneLine) {
    // Version 0, the start data (class 0), one action "left", then the records.
    const std::string header("\0\0\4\0\0\0\0\0\0\0\1\0left\0", 17);
    // The length is passed because the bytes contain zeros; without it the string would end at the
    // first one.
    const std::string goodRecord("\5\0\0\0\0\0", 6);
    const std::string badRecord("\5\0\0\0\1\0", 6);  // action 1 of 1
    // Each row is a file and the reason expected in the warning. A null reason marks the one file
    // that must load, without any message.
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
    // Opening a folder for reading is another failure than a missing file, and must be named as
    // such.
    std::filesystem::create_directory(home_ / "folder.session");
    for (const auto& file : cases) {
        const std::filesystem::path path = home_ / file.name;
        // Nothing is written for the missing file, nor for the folder, which already exists under
        // its name.
        if (!file.bytes.empty()) {
            std::ofstream(path, std::ios::binary) << file.bytes;
        }
        // A session for each file, so a recording loaded for one case cannot be mistaken for the
        // result of the next.
        auto session = GameSession::create();
        testing::internal::CaptureStderr();
        const bool loaded = session->loadInputSession(path.string());
        const std::string errors = testing::internal::GetCapturedStderr();
        // "cut.session" keeps 15 of the header's 17 bytes. The fields before the name take 12, so
        // the data end after "lef", inside the name. "index.session" has a whole header, but its
        // record names action 1 where only action 0 exists.
        EXPECT_EQ(loaded, file.reason == nullptr) << file.name;
        // The recording is set exactly when loading reported success, so a failed load leaves no
        // half-read one behind.
        EXPECT_EQ(session->launch.inputSession != nullptr, loaded) << file.name;
        EXPECT_EQ(errors, file.reason == nullptr
                              ? ""
                              : "Warning: Couldn't read the input session " + path.string() + ": " +
                                    file.reason + "; starting without playback\n");
    }

    // A file the player may not read; root reads anything, so the player is a child that is not.
    const std::filesystem::path locked = home_ / "good.session";
    // Reading is left to the file's owner alone. When the tests run as root, the child below
    // becomes another user and is refused.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    // The block runs in a child process, so giving up root does not reach the rest of the tests.
    // The child answers through its exit status, 0 when the load failed and no recording was set,
    // and its standard error is matched against the pattern.
    EXPECT_EXIT(
        {
            dropRootPrivileges();
            auto session = GameSession::create();
            std::exit(!session->loadInputSession(locked.string()) && !session->launch.inputSession
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0),
        "Warning: Couldn't read the input session " + locked.string() + ": Permission denied");
}

TEST_F(GameSessionTest, LoaderFailuresAreReportedOnEveryReference) {
    std::filesystem::path folder = home_ / "resources";
    std::filesystem::create_directories(folder);
    // The description itself is complete and valid; only the image it names is missing. The
    // failure thus arises one step further in, while the texture is being built.
    std::ofstream(folder / "texture.json")
        << R"({"format_version": 1, "image_name": ")" << (folder / "missing.png").string()
        << R"(", "bitmap_data_format": "GL_RGBA", "bitmap_data_type": "GL_UNSIGNED_BYTE",)"
        << R"( "min_filter": "GL_LINEAR", "mag_filter": "GL_LINEAR", "wrap_s": "GL_REPEAT",)"
        << R"( "wrap_t": "GL_REPEAT", "auto_blend_mode": "AUTO_BLEND_MODE_OPAQUE",)"
        << R"( "auto_mipmap": false, "anisotropic_filter": false})";
    // A lone brace is the shortest text that starts an object and then ends.
    std::ofstream(folder / "broken.json") << "{";
    auto session = GameSession::create();
    std::string texturePath = (folder / "texture.json").string();
    // The second round shows that a failed load is not remembered as done: the reference is tried
    // again and reported again.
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
              "Error: Couldn't load " + brokenPath +
                  " as a json file (error 102: Unexpected end of file when seeking object key at "
                  "line 1, column 2)\n");
    // The text is not compared, but the capture keeps it out of the test output. It has to be
    // ended again, as only one can be active at a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ(session->resourceManager->referenceResource("vorbis", "nothing.ogg"), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST_F(GameSessionTest, LoadsTheShippedDungeonAndItsRooms) {
    // The dungeon is named by a relative path, so the working folder decides where it is found. It
    // belongs to the whole process and is put back at the end.
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources");
    auto session = GameSession::create();
    void* dungeon =
        session->resourceManager->referenceResource("dungeon", "dungeons/dungeon0/dungeon0.json");
    // An EXPECT lets the test go on after a failure, so the release and the return to the old
    // working folder are still reached. An ASSERT would leave the function here.
    EXPECT_NE(dungeon, nullptr);
    // Pairs with the reference taken above.
    session->resourceManager->releaseResource("dungeon", "dungeons/dungeon0/dungeon0.json");
    std::filesystem::current_path(previous);
}

// A file cut anywhere keeps the values before the cut in force, is kept whole beside the new
// one (one copy however often the game starts on it), and is said once; the next save is whole.
TEST_F(GameSessionTest, ATruncatedFileKeepsWhatCanBeReadAndItsBytes) {
    {
        // Writes the full file that is cut below. Music off and a moved pause key both differ from
        // the defaults, so a lost value can be told from one that was read.
        auto session = GameSession::create();
        session->setBooleanPreference("play_music", false);
        session->inputMap->unbindKey(Atom::fromString("pause"), 19);
        session->inputMap->bindKey(Atom::fromString("pause"), 20);
        ASSERT_TRUE(session->saveControlBindings());
    }
    const std::string whole = readPreferencesFile();
    // The end of the line that names play_music divides the cuts: up to it the default (on) is
    // expected, after it the stored value (off).
    const size_t musicEnds = whole.find('\n', whole.find("play_music"));
    ASSERT_NE(musicEnds, std::string::npos);
    // The step grows with the file and keeps the number of cuts at 40 or fewer. A file of 1200
    // bytes gives steps of 31: lengths 0, 31, 62 and so on, 39 in all. Length 0 is the empty file,
    // and the whole file is never among them.
    for (size_t length = 0; length < whole.size(); length += 1 + whole.size() / 40) {
        // Adds the length of the cut to each failure message, which would not show it otherwise.
        SCOPED_TRACE(length);
        // Clears the copies of the round before as well, so the copy of this round gets the plain
        // ".bad" name.
        for (const auto& entry : std::filesystem::directory_iterator(home_ / ".config")) {
            std::filesystem::remove(entry.path());
        }
        const std::string cut = whole.substr(0, length);
        std::ofstream(preferencesFile(), std::ios::trunc) << cut;
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        GameSession::create();  // a second start on the same file
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find("could not be read"), std::string::npos) << errors;
        // An ASSERT, because the next line reads the first element and must not do so on an empty
        // list.
        ASSERT_EQ(session->notices.size(), 1u);
        EXPECT_NE(session->notices[0].find("kept as " + preferencesFile().string() + ".bad"),
                  std::string::npos)
            << session->notices[0];
        // Only the values cut off are lost.
        EXPECT_EQ(session->preferenceIsTrue("play_music"), length <= musicEnds) << errors;

        // This save replaces the damaged file, after which the ".bad" copy is the only place that
        // still holds its bytes.
        session->setBooleanPreference("fullscreen", true);
        ASSERT_TRUE(session->saveControlBindings());
        EXPECT_EQ(fileBytes(preferencesFile().string() + ".bad"), cut);
        // Two sessions started on the same damaged file; a second copy would mean that the later
        // one did not recognise the first.
        EXPECT_FALSE(std::filesystem::exists(preferencesFile().string() + ".bad.2"));
        testing::internal::CaptureStderr();
        auto reread = GameSession::create();
        // Silence shows that the saved file is whole again.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(reread->preferenceIsTrue("fullscreen"));
        // A value lost to the cut is now stored as its default, and one that was read has survived
        // the repair.
        EXPECT_EQ(reread->preferenceIsTrue("play_music"), length <= musicEnds);
    }
}

// Empty, of the wrong types, random bytes: the original bytes stay on disk after a change, the
// values that could be read stay in force; a second damaged file is numbered.
TEST_F(GameSessionTest, EachDamagedFileIsKeptAndItsReadableValuesStayInForce) {
    // Looks random but is computed, so each run tests the same 300 bytes. The multiplication is
    // unsigned and wraps around. The first byte is 0 (i = 0), which is why the text is held as a
    // std::string and not as a C string.
    std::string randomBytes;
    for (int i = 0; i < 300; i++) {
        randomBytes += static_cast<char>((i * 2654435761u) >> 13);
    }
    const struct {
        const char* name;
        std::string text;
        // Whether the stored "music off" can be read from this text; if not, the default (on)
        // applies.
        bool musicOff;
    } cases[] = {
        {"empty", "", false},
        {"random", randomBytes, false},
        {"wrong types",
         R"(["structure", ["play_music", "DATA_TYPE_BOOLEAN", false,
            "fullscreen", "DATA_TYPE_STRING", "yes", "input_map", "DATA_TYPE_INT32", 3]])",
         true},
        {"not a table", R"(["array", []])", false},
    };
    // The folder is not cleared between the rounds, unlike in the test above, so the copies add up
    // and their numbering can be checked afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Binary mode writes the bytes as they are, so they can be compared with the copy later.
        std::ofstream(preferencesFile(), std::ios::trunc | std::ios::binary) << c.text;
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(session->preferenceIsTrue("play_music"), !c.musicOff);
        // In the third text this setting holds the string "yes". A value of the wrong type does
        // not count as true; the default (off) applies.
        EXPECT_FALSE(session->preferenceIsTrue("fullscreen"));
        // The same text stores a number as "input_map", and the full default set of keys shows
        // that it was not used.
        EXPECT_EQ(session->inputMap->keyboardBindings.size(), 15u);
        // The save overwrites the damaged file, so the comparisons at the end can succeed only
        // through the copies.
        session->setBooleanPreference("play_sound", false);
        ASSERT_TRUE(session->savePreferences());
        auto reread = GameSession::create();
        EXPECT_FALSE(reread->preferenceIsTrue("play_sound"));
        EXPECT_EQ(reread->preferenceIsTrue("play_music"), !c.musicOff);
    }
    // Each file whose values were not all readable is kept under its own name.
    std::vector<std::string> kept;
    // The suffixes in the order of the cases: the first copy has no number and the second is
    // ".bad.2".
    for (const char* suffix : {".bad", ".bad.2", ".bad.3", ".bad.4"}) {
        kept.push_back(fileBytes(preferencesFile().string() + suffix));
    }
    EXPECT_EQ(kept[0], "");
    EXPECT_EQ(kept[1], randomBytes);
    // The values in this file that could be read are in the new file too, and still it was kept
    // whole.
    EXPECT_EQ(kept[2], cases[2].text);
    EXPECT_EQ(kept[3], R"(["array", []])");
}

// Stored bindings that cannot be read leave the defaults in force, as a value of the wrong type
// does: the file is kept beside, and the next save of any setting writes the defaults over them.
TEST_F(GameSessionTest, UnreadableStoredBindingsAreKeptBesideAndSaidSo) {
    // One readable value followed by bindings of the wrong type, in a file that is complete JSON.
    const std::string text = R"(["structure", ["play_music", "DATA_TYPE_BOOLEAN", false,
        "input_map", "DATA_TYPE_INT32", 3]])";
    std::ofstream(preferencesFile(), std::ios::trunc | std::ios::binary) << text;
    testing::internal::CaptureStderr();
    auto session = GameSession::create();
    const std::string errors = testing::internal::GetCapturedStderr();
    // The message names the entry, so the player learns that it is the key bindings that were
    // lost.
    EXPECT_NE(errors.find("\"input_map\""), std::string::npos) << errors;
    EXPECT_EQ(session->notices.size(), 1u);
    // The damage is confined to one entry: the music setting beside it is still read.
    EXPECT_FALSE(session->preferenceIsTrue("play_music"));
    EXPECT_EQ(session->inputMap->keyboardBindings.size(), 15u);
    // Changes something that has nothing to do with the bindings, as any save replaces the file
    // and with it the unreadable entry.
    session->setBooleanPreference("play_sound", false);
    ASSERT_TRUE(session->savePreferences());
    EXPECT_EQ(fileBytes(preferencesFile().string() + ".bad"), text);
    testing::internal::CaptureStderr();
    auto again = GameSession::create();
    // After the save nothing unreadable is left in the file, so the next start has neither a
    // warning nor a notice to give.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(again->notices.empty());
    EXPECT_EQ(again->inputMap->keyboardBindings.size(), 15u);
    EXPECT_FALSE(again->preferenceIsTrue("play_music"));
}

// A save replaces the file a symbolic link points to and leaves the link a link.
TEST_F(GameSessionTest, ASaveThroughASymbolicLinkKeepsTheLink) {
    const std::filesystem::path real = home_ / "dotfiles" / "driftmoor.json";
    // rename() does not create folders, so the target's folder has to exist before the file is
    // moved there.
    std::filesystem::create_directories(real.parent_path());
    {
        auto session = GameSession::create();
        session->setBooleanPreference("play_music", false);
        ASSERT_TRUE(session->savePreferences());
    }
    // Moves the saved file away and puts a link in its place, as players do who keep their
    // settings in a folder of their own.
    std::filesystem::rename(preferencesFile(), real);
    std::filesystem::create_symlink(real, preferencesFile());
    auto session = GameSession::create();
    // Reading follows the link: the off value exists only in the moved file.
    EXPECT_FALSE(session->preferenceIsTrue("play_music"));
    session->setBooleanPreference("fullscreen", true);
    ASSERT_TRUE(session->savePreferences());
    // Renaming a finished temporary file over the link's own path would replace the link by a
    // plain file; this line would notice that.
    EXPECT_TRUE(std::filesystem::is_symlink(preferencesFile()));
    // Reads the target by its real path, so the new value is known to be there and not in some
    // second file.
    EXPECT_NE(fileBytes(real.string()).find("fullscreen"), std::string::npos);
    EXPECT_TRUE(GameSession::create()->preferenceIsTrue("fullscreen"));
}

// Two copies of the game at once: each save writes only what that copy changed.
TEST_F(GameSessionTest, TwoCopiesDoNotUndoEachOthersChanges) {
    // Both sessions start before anything is saved, so neither knows of the other's changes except
    // through the file.
    auto first = GameSession::create();
    auto second = GameSession::create();
    first->setBooleanPreference("fullscreen", true);
    ASSERT_TRUE(first->savePreferences());
    // In this session's memory fullscreen is still off. Writing its whole table would undo the
    // first session's save.
    second->setBooleanPreference("play_music", false);
    ASSERT_TRUE(second->savePreferences());
    // The same the other way round: the first session still has music on in memory, and its second
    // save must not bring that back.
    first->setBooleanPreference("seen_instructions", true);
    ASSERT_TRUE(first->savePreferences());
    // Reads the outcome from the disk; the first two sessions hold only their own view.
    auto third = GameSession::create();
    EXPECT_TRUE(third->preferenceIsTrue("fullscreen"));
    EXPECT_FALSE(third->preferenceIsTrue("play_music"));
    EXPECT_TRUE(third->preferenceIsTrue("seen_instructions"));
}

// A copy killed while saving leaves its temporary file; the next start removes it, and only it.
TEST_F(GameSessionTest, KilledSavesLeaveNoTemporaryFileOnceTheGameStartsAgain) {
    {
        auto session = GameSession::create();
        // Gives the children an existing file to replace, so a kill can also land in the middle of
        // a replacement.
        ASSERT_TRUE(session->savePreferences());
    }
    for (int kill = 0; kill < 50; kill++) {
        pid_t child = fork();
        if (child == 0) {
            auto session = GameSession::create();
            // Has no end: the child saves until it is killed and never returns into the test code.
            // The alternating value makes each save a real change.
            for (int save = 0;; save++) {
                session->setBooleanPreference("fullscreen", save % 2 == 0);
                session->savePreferences();
            }
        }
        // The wait grows from 2 ms to 26.5 ms (2000 + 500 * 49 microseconds), so the kills land at
        // different points of starting and saving. All 50 waits take about 0.7 seconds. The loop
        // variable hides the function of the same name, hence the leading colons in the call
        // below.
        usleep(2000 + 500 * kill);
        ::kill(child, SIGKILL);
        // Reaps the child, so it is really gone before the next one starts on the same folder.
        waitpid(child, nullptr, 0);
    }
    // Begins with the settings file's name but is the player's own, so the clean-up must not take
    // every file with that beginning.
    std::ofstream(home_ / ".config" / "driftmoor_preferences.json.notes") << "mine";
    // Creating the session does the cleaning; no save is needed.
    auto session = GameSession::create();
    for (const auto& entry : std::filesystem::directory_iterator(home_ / ".config")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "driftmoor_preferences.json" ||
                    name == "driftmoor_preferences.json.notes")
            << name;
    }
    // A notice would mean that the settings file was damaged, so none of the kills left a
    // half-written file under the real name.
    EXPECT_EQ(session->notices.size(), 0u);
}

TEST_F(GameSessionTest, AReadOnlySettingsFolderKeepsTheSettingsInMemoryAndSaysSo) {
    {
        auto session = GameSession::create();
        // Stores one value that differs from the default, by which the child can show that it
        // could still read the file.
        session->setBooleanPreference("play_sound", false);
        ASSERT_TRUE(session->savePreferences());
    }
    const std::string stored = readPreferencesFile();
    // The others need to list and enter this folder, or the child, which may run as another user,
    // could not even reach the settings.
    std::filesystem::permissions(
        home_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                   std::filesystem::perms::others_exec);
    // Readable by everyone and writable by no one, the owner included.
    std::filesystem::permissions(preferencesFile(), std::filesystem::perms::owner_read |
                                                        std::filesystem::perms::group_read |
                                                        std::filesystem::perms::others_read);
    // Creating or renaming a file needs write permission on its folder, so taking that away stops
    // a save through a temporary file too. In the child both kinds of save must fail, and the
    // stored value and the two changes made in memory must all still hold; only then does it exit
    // with 0.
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
    // Write permission has to come back before TearDown, which could not delete the file in this
    // folder without it unless run as root.
    std::filesystem::permissions(home_ / ".config", std::filesystem::perms::owner_all);
    // The stored file is untouched and nothing was left beside it.
    EXPECT_EQ(readPreferencesFile(), stored);
    // Counts the entries of the folder: one, the settings file, so the failed saves left no
    // temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home_ / ".config"),
                            std::filesystem::directory_iterator()),
              1);
}

namespace {

// Volume and speed levels are ordinary entries of the preferences file; what a file holds is read
// within range and on the steps, anything that is not a number as the default, and the mixer
// follows the volumes from the first read on.
TEST_F(GameSessionTest, LevelsReadWithinTheirRangeAndTheMixerFollowsTheVolumes) {
    // 65 is read as 60 and 42.5 as 40, down to a step; 250 and -20 go to the ends 100 and 0; a
    // string or a boolean is no number and gives the default, 100.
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
            // Lies below the lowest speed, so every round also checks that 20 is read as 50.
            writer->preferences->set("game_speed", valueCreateInt32(20));
            ASSERT_TRUE(writer->savePreferences());
            // The mixer's volume is shared by the whole process. Setting it to full here means
            // that the gain checked below must come from the session created next.
            AudioManager::setSoundVolume(100);
        }
        auto session = GameSession::create();
        EXPECT_EQ(session->level(Settings::SOUND_VOLUME), c.level);
        // Compared right after creation, before any level is set: reading the file alone has to
        // reach the mixer.
        EXPECT_EQ(AudioManager::soundGain(), AudioManager::FULL_VOLUME * c.level / 100);
        // Nothing stored the music volume in this loop, so its default applies.
        EXPECT_EQ(session->level(Settings::MUSIC_VOLUME), 100);
        EXPECT_EQ(session->level(Settings::GAME_SPEED), 50);
    }
    auto session = GameSession::create();
    // Reaches the mixer at once; the save comes later and only makes it last.
    session->setLevel(Settings::MUSIC_VOLUME, 30);
    EXPECT_EQ(AudioManager::musicGain(), AudioManager::FULL_VOLUME * 30 / 100);
    session->setLevel(Settings::SOUND_VOLUME, 100);
    ASSERT_TRUE(session->savePreferences());
    EXPECT_EQ(GameSession::create()->level(Settings::MUSIC_VOLUME), 30);
    // Fixes how the level is written: as a 32-bit integer, with name, type and value each on a
    // line of its own.
    EXPECT_NE(readPreferencesFile().find("\"music_volume\",\n\t\t\"DATA_TYPE_INT32\",\n\t\t30,"),
              std::string::npos)
        << readPreferencesFile();
    // Puts the shared mixer back to full volume, so the tests that follow do not start with quiet
    // music.
    session->setLevel(Settings::MUSIC_VOLUME, 100);
    EXPECT_EQ(AudioManager::musicGain(), AudioManager::FULL_VOLUME);
}

// A level outside its range is used at the nearest end of it, and that is said once, on the
// menu and on standard error; a level within its range says nothing.
TEST_F(GameSessionTest, ALevelOutsideItsRangeIsUsedAtItsEndAndSaid) {
    // A low end, a low end that is not 0, a number far beyond any 32-bit integer, and one level in
    // range that must cause no message.
    const struct {
        const char* name;
        DataValue stored;
        int32_t level;
        std::string notice;  // empty for none
    } cases[] = {
        {"music_volume", valueCreateInt32(-50), 0, "is -50, outside 0 to 100; 0 is used"},
        {"game_speed", valueCreateInt32(0), 50, "is 0, outside 50 to 100; 50 is used"},
        {"sound_volume", valueCreateDouble(1e300), 100, "is 1e+300, outside 0 to 100; 100 is used"},
        {"music_volume", valueCreateInt32(70), 70, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto writer = GameSession::create();
            // Goes past setLevel() and puts the raw value into the table, so that the file really
            // holds a number out of range.
            writer->preferences->set(c.name, c.stored);
            ASSERT_TRUE(writer->savePreferences());
        }
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        const std::string errors = testing::internal::GetCapturedStderr();
        // Finds the setting that belongs to the name; any name other than the two tested for means
        // the music volume.
        const LevelPreference& preference =
            std::string(c.name) == "game_speed"     ? Settings::GAME_SPEED
            : std::string(c.name) == "sound_volume" ? Settings::SOUND_VOLUME
                                                    : Settings::MUSIC_VOLUME;
        EXPECT_EQ(session->level(preference), c.level);
        if (c.notice.empty()) {
            EXPECT_TRUE(session->notices.empty());
            EXPECT_EQ(errors, "");
            continue;
        }
        // The same sentence is expected in both places: bare in the notice, and with "Warning: "
        // and a line end on standard error. Comparing whole texts also shows that it is said only
        // once.
        const std::string line = "The setting \"" + std::string(c.name) + "\" in " +
                                 preferencesFile().string() + " " + c.notice;
        // Stops the test if there is no notice, as the next line reads the first one.
        ASSERT_EQ(session->notices.size(), 1u);
        EXPECT_EQ(session->notices[0], line);
        EXPECT_EQ(errors, "Warning: " + line + "\n");
        // Without this the next writer would read the bad level from the file and carry it into
        // its own save.
        std::filesystem::remove(preferencesFile());
    }
}

// A whole file with a value no setting can hold (a wrong type, a number too large for its type)
// is not called cut short: the reason says what is wrong.
TEST_F(GameSessionTest, AValueOfTheWrongKindIsNotCalledACut) {
    // Both texts are complete JSON up to the last bracket. In the first the number does not fit
    // the 32-bit type it declares; in the second a string stands where that type promises a
    // number.
    const std::string texts[] = {
        R"(["structure", ["play_music", "DATA_TYPE_BOOLEAN", false,
            "music_volume", "DATA_TYPE_INT32", 1e300]])",
        R"(["structure", ["play_music", "DATA_TYPE_BOOLEAN", false,
            "music_volume", "DATA_TYPE_INT32", "loud"]])",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::ofstream(preferencesFile(), std::ios::trunc | std::ios::binary) << text;
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        const std::string errors = testing::internal::GetCapturedStderr();
        // The messages are printed if this fails, since they are the best hint why no notice was
        // made.
        ASSERT_FALSE(session->notices.empty()) << errors;
        EXPECT_EQ(session->notices[0].find("cut short"), std::string::npos) << session->notices[0];
        EXPECT_NE(session->notices[0].find("a value in it cannot be read ("), std::string::npos)
            << session->notices[0];
        EXPECT_FALSE(session->preferenceIsTrue("play_music"));  // the value before it is kept
        // Each text is to be judged by itself, with no settings file left from the round before.
        std::filesystem::remove(preferencesFile());
    }
}

// Without HOME (and without XDG_CONFIG_HOME) there is no settings folder: the settings live in
// memory, as one warning says, and nothing is written, "/.config" least of all.
TEST_F(GameSessionTest, WithoutAHomeTheSettingsLiveInMemoryOnly) {
    // An unset HOME and one set to nothing count as the same.
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        // setenv() needs a string, so the null pointer stands for unsetting the variable.
        if (home == nullptr) {
            unsetenv("HOME");
        } else {
            setenv("HOME", home, 1);
        }
        testing::internal::CaptureStderr();
        auto session = GameSession::create();
        session->setBooleanPreference("play_music", false);
        // Both saves report success although nothing is written: having no folder is a known state
        // and not a failed save, so the caller has no error to show.
        EXPECT_TRUE(session->savePreferences());
        EXPECT_TRUE(session->saveControlBindings());
        // The whole output is compared, so the warning comes once for a start and two saves, not
        // once for each.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Warning: HOME is not set: the settings are kept only until the game ends\n");
        // This is how the rest of the game can tell, since the result of a save does not.
        EXPECT_FALSE(session->settingsAreSaved());
        EXPECT_FALSE(session->preferenceIsTrue("play_music"));
    }
    // An empty HOME joined with "/.config" would give this path at the root of the file system,
    // which a test running as root could really write.
    EXPECT_FALSE(std::filesystem::exists("/.config/driftmoor_preferences.json"));
}

// A save that fails is said in the window once, however often it fails again; standard error
// hears of every failure.
TEST_F(GameSessionTest, AFailedSaveIsSaidInTheWindowOnce) {
    std::filesystem::remove_all(home_ / ".config");
    // The same obstacle as in the test of an impossible folder above; here it is the repeated
    // failure that counts.
    std::ofstream(home_ / ".config") << "a file where the folder belongs";
    auto session = GameSession::create();
    std::vector<std::string> notices;
    // Stands in for the game's window and collects each text it would show.
    session->showNotice = [&](const std::string& text) { notices.push_back(text); };
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 3; attempt++) {
        EXPECT_FALSE(session->savePreferences());
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    // One line for each of the three attempts, counted by their line ends.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
    // Three failures, one notice. Its text has the path and the reason but not the error number
    // that standard error gets.
    EXPECT_EQ(notices, std::vector<std::string>{"Settings not saved: " +
                                                preferencesFile().string() + ": Not a directory"});
}

}  // namespace
