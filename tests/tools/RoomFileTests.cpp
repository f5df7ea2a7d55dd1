// The dungeon's room files as the content generator reads them: the shipped ones hold no
// mistake, and each kind of mistake in a small dungeon gives one problem naming its file and line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/content/DungeonPlan.h"
#include "tools/content/RoomText.h"

namespace {

// A hall whose berserker carries the blue key for the door of the vault, where the way out is.
const std::map<std::string, std::string> kGoodRooms = {
    {"hall.room",
     "# A test hall\n"                                                   // 1
     "look keep\n"                                                       // 2
     "\n"                                                                // 3
     "map\n"                                                             // 4
     "##############\n"                                                  // 5
     "#1...........>\n"                                                  // 6
     "#............>\n"                                                  // 7
     "#.......a.A.b#\n"                                                  // 8
     "##############\n"                                                  // 9
     "\n"                                                                // 10
     "enemy A berserker 0 EAST route ab carries key blue apple small\n"  // 11
     "exit > hall_east vault 1\n"},                                      // 12
    {"vault.room",
     "look crypt\n"               // 1
     "\n"                         // 2
     "map\n"                      // 3
     "##########\n"               // 4
     "#1...=..$^\n"               // 5
     "##########\n"               // 6
     "\n"                         // 7
     "door = blue\n"              // 8
     "exit ^ vault_end end\n"}};  // 9

// The rooms with lines of one file replaced (line numbers from 1), checked as the generator
// checks them.
std::vector<RoomProblem> problemsWith(const std::string& file,
                                      const std::map<int, std::string>& replacements,
                                      const std::map<std::string, std::string>& moreRooms = {}) {
    // Rooms added after the two, or in place of one of them by its name.
    DungeonPlan plan;
    plan.listFile = "dungeon.txt";
    std::vector<RoomProblem> problems;
    // One failed room clears this for good, and the cross-room check at the end then does not run.
    bool parsed = true;
    // A vector, not a map, because the order of rooms matters to the results: the hall comes first
    // and is the room the cases below treat as the start room, and added rooms follow the vault. A
    // map would sort cellar.room ahead of both.
    std::vector<std::pair<std::string, std::string>> rooms = {
        {"hall.room", kGoodRooms.at("hall.room")}, {"vault.room", kGoodRooms.at("vault.room")}};
    for (const auto& [name, text] : moreRooms) {
        // A room with a known name is overwritten in its own slot, so a replaced hall still comes
        // first. The capture gives `name` a new name because C++17 does not let a lambda capture a
        // structured binding directly.
        auto same = std::find_if(rooms.begin(), rooms.end(),
                                 [&name = name](const auto& room) { return room.first == name; });
        if (same != rooms.end()) {
            same->second = text;
        } else {
            rooms.emplace_back(name, text);
        }
    }
    for (const auto& [name, original] : rooms) {
        std::string text = original;
        // Replacements apply to the text chosen above, so they also reach a room passed in through
        // `moreRooms`. An empty `file` matches no room and leaves them all as they are.
        if (file == name) {
            std::vector<std::string> lines = RoomText::lines(text);
            for (const auto& [line, replacement] : replacements) {
                lines.at(static_cast<size_t>(line - 1)) = replacement;
            }
            text.clear();
            for (const std::string& l : lines) {
                text += l + "\n";
            }
        }
        RoomFile room;
        // The call stands to the left of && so that it runs even after an earlier room failed. The
        // other way round, the first failure would hide the problems of the rooms behind it.
        parsed = RoomFile::parse(name, text, room, problems) && parsed;
        plan.rooms.push_back(room);
    }
    // The check across rooms needs all of them read. Skipping it after a failed parse keeps the
    // result to the parser's own problems, without others that merely follow from a half-read
    // room.
    if (parsed) {
        plan.check(problems);
    }
    return problems;
}

TEST(RoomFiles, TheShippedDungeonHoldsNoMistake) {
    DungeonPlan plan;
    std::vector<RoomProblem> problems;
    // EXPECT rather than ASSERT here and on the check, so that a failure still reaches the loop
    // that prints the problems found.
    EXPECT_TRUE(DungeonPlan::load(std::string(DRIFTMOOR_SOURCE_DIR) + "/tools/content/rooms", plan,
                                  problems));
    EXPECT_TRUE(plan.check(problems));
    // The booleans above tell only that something is wrong; this gives one test failure per
    // problem, with its text.
    for (const RoomProblem& problem : problems) {
        ADD_FAILURE() << problem.text();
    }
    // The baseline for the cases below: the small dungeon unchanged has no problems, so whatever
    // they report comes from their replaced lines or added rooms.
    EXPECT_TRUE(problemsWith("", {}).empty());
}

// A sign keeps its text as written after the marker, inner spaces and braces included.
TEST(RoomFiles, ASignKeepsItsTextAfterTheMarker) {
    std::string text = kGoodRooms.at("hall.room");
    // The search finds the map's second open row, since the first has a '1' after its wall. The
    // new row is 14 characters wide like the old one, because rows of unequal width are refused.
    text.replace(text.find("#............>"), 14, "#.s..........>");
    // The spaces around the text are there to be dropped: three before "Press" and two at the end
    // are missing from the expected text, while the two before "to" remain.
    text += "sign s   Press {attack}  to strike; {gold} stays  \n";
    RoomFile room;
    std::vector<RoomProblem> problems;
    // An unknown name in braces is refused: this one names an action.
    text.replace(text.find("{gold}"), 6, "{special}");
    ASSERT_TRUE(RoomFile::parse("hall.room", text, room, problems));
    // Must stop the test when it fails, as the lines below read the first sign.
    ASSERT_EQ(room.signs.size(), 1u);
    EXPECT_EQ(room.signs[0].marker, 's');
    EXPECT_EQ(room.signs[0].text, "Press {attack}  to strike; {special} stays");
}

TEST(RoomFiles, EachMistakeIsOneLineNamingItsFileAndLine) {
    struct Case {
        const char* what;
        const char* file;
        std::map<int, std::string> replacements;
        const char* expected;  // the problem's whole text starts with this
    };
    const Case cases[] = {
        {"unknown marker",
         "hall.room",
         {{7, "#.....?......>"}},
         "hall.room:7: unknown marker '?' in column 7"},
        {"route through a wall",
         "hall.room",
         {{7, "#.......#....>"}, {8, "#......#a#A.b#"}},
         "hall.room:11: the route of enemy 'A' goes through a wall to waypoint 'a'"},
        {"exit to a room that does not exist",
         "hall.room",
         {{12, "exit > hall_east cellar 1"}},
         "hall.room:12: exit hall_east leads to room cellar, which does not exist"},
        {"exit to an arrival point that does not exist",
         "hall.room",
         {{12, "exit > hall_east vault 4"}},
         "hall.room:12: exit hall_east arrives at point '4'"},
        {"a key nobody holds",
         "vault.room",
         {{8, "door = red"}},
         "vault.room:8: no enemy or floor holds a red key for door '='"},
        {"a door whose key comes after it",
         "vault.room",
         {{5, "#1...=.k.^"}, {8, "door = red"}, {9, "exit ^ vault_end end\nkey k red"}},
         "vault.room:8: door '=' never opens: its red key is only found beyond it"},
        {"an arrival point beside an exit",
         "vault.room",
         {{5, "#....=..1^"}},
         "hall.room:12: exit hall_east arrives in vault beside its exit vault_end"},
        {"an unknown enemy kind",
         "hall.room",
         {{11, "enemy A dragon 0 EAST"}},
         "hall.room:11: unknown enemy kind \"dragon\""},
        {"a row of another width",
         "vault.room",
         {{5, "#1...=..$^."}},
         "vault.room:5: this row is 11 tiles wide"},
        {"an unknown look",
         "vault.room",
         {{1, "look marsh"}},
         "vault.room:1: unknown look \"marsh\""},
        {"an unknown line",
         "vault.room",
         {{9, "exut ^ vault_end end"}},
         "vault.room:9: unknown line \"exut\""},

        {"a sign without a text",
         "hall.room",
         {{1, "sign s"}},
         "hall.room:1: a sign line needs: sign MARKER TEXT"},
        {"a sign off the map",
         "hall.room",
         {{1, "sign s Read me"}},
         "hall.room:1: sign 's' is on 0 tiles of the map"},
        {"a sign naming no action",
         "hall.room",
         {{7, "#.s..........>"}, {1, "sign s Press {jump} to jump"}},
         "hall.room:1: \"{jump}\" names no action"},
        {"a sign too long to read",
         "hall.room",
         {{7, "#.s..........>"}, {1, "sign s " + std::string(241, 'x')}},
         "hall.room:1: a sign's text is at most 240 characters, not 241"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RoomProblem> problems = problemsWith(c.file, c.replacements);
        // Guards the access to the first problem below. A failure here ends the whole test, so the
        // remaining cases do not run.
        ASSERT_FALSE(problems.empty());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The expected texts may therefore leave out the end of a message.
        EXPECT_EQ(problems[0].text().rfind(c.expected, 0), 0u) << problems[0].text();
    }
    // The way out or a key behind a door: one problem each, nothing that follows from it.
    EXPECT_EQ(problemsWith("vault.room", {{8, "door = red"}}).size(), 1u);
    EXPECT_EQ(
        problemsWith("vault.room",
                     {{5, "#1...=.k.^"}, {8, "door = red"}, {9, "exit ^ vault_end end\nkey k red"}})
            .size(),
        1u);
}

// Dungeons whose every room loads but that cannot be played: the generator refuses them as the
// game's dungeon check does.
TEST(RoomFiles, EveryDungeonItWritesCanBePlayed) {
    struct Case {
        const char* what;
        const char* file;
        std::map<int, std::string> replacements;
        std::map<std::string, std::string> moreRooms;
        std::vector<std::string> expected;  // every problem, in order
    };
    // Shared by both rooms of the first case; the file and line are put in front of it there.
    const std::string trap =
        "no way leads from this room to the dungeon's end: its exits lead only into rooms that "
        "never lead there";
    const Case cases[] = {
        // The vault leads down into the cellar and the cellar back up; the end is a second exit
        // of the hall.
        {"two rooms that lead only to each other",
         "vault.room",
         {{9, "exit ^ vault_down cellar 1"}},
         {{"cellar.room",
           "look crypt\n\nmap\n######\n#1..^#\n######\n\nexit ^ cellar_up vault 1\n"},
          {"hall.room",
           "look keep\n\nmap\n##############\n#1...........>\n#............>\n"
           "<.......a.A.b#\n##############\n\n"
           "enemy A berserker 0 EAST route ab carries key blue apple small\n"
           "exit > hall_east vault 1\nexit < hall_out end\n"}},
         {"vault.room:1: " + trap, "cellar.room:1: " + trap}},
        {"the start room's only exit leads back into it",
         "hall.room",
         {{12, "exit > hall_east hall 1"}},
         {},
         {"hall.room:12: exit hall_east of the start room leads back into the start room: it "
          "must lead out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whole texts are collected and compared as a list, so an extra problem, a missing one or
        // a changed order fails, unlike the prefix test on the first problem above.
        std::vector<std::string> lines;
        for (const RoomProblem& problem : problemsWith(c.file, c.replacements, c.moreRooms)) {
            lines.push_back(problem.text());
        }
        EXPECT_EQ(lines, c.expected);
    }
}

TEST(RoomFiles, NoEnemyStandsNearAnArrivalPoint) {
    std::vector<RoomProblem> problems = problemsWith(
        "vault.room", {{5, "#1...=E.$^"}, {9, "exit ^ vault_end end\nenemy E ranger 0 WEST"}});
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text(),
              "hall.room:12: exit hall_east arrives in vault within 6 tiles of enemy 'E' "
              "(vault.room:10)");
}

// Any bytes at all read as a room give problems, never a crash (the fuzz target goes further).
TEST(RoomFiles, BrokenBytesAreProblemsNotFaults) {
    // The first input is built with a length because it holds null bytes, at which a string made
    // from a plain literal would end. The others are a row of 20000 tiles, lines lacking their
    // arguments, a second map, and a long route whose waypoint is also the enemy's marker, cut off
    // after "key" without a line end.
    const std::string inputs[] = {
        std::string("map\n\0\0\0\n", 9), "map\n" + std::string(20000, '#') + "\n",
        "enemy\nenemy A\nexit\nexit ; x end\ndoor\nkey k 99\nlook\n", "map\n#\n\nmap\n",
        "look keep\nmap\n#A#\n\nenemy A ranger 0 EAST route AAAAAAAAAAAAAAAAAAAA carries key"};
    for (const std::string& input : inputs) {
        // A new room and list for each input, so that problems left from one cannot satisfy the
        // check on the next.
        RoomFile room;
        std::vector<RoomProblem> problems;
        // Both halves count: a refusal without a problem would leave the user with no reason for
        // it.
        EXPECT_FALSE(RoomFile::parse("broken.room", input, room, problems));
        EXPECT_FALSE(problems.empty());
    }
}

// What editors write: a byte-order mark, Windows or old Mac line ends. The rooms read as they
// would without them.
TEST(RoomFiles, AByteOrderMarkAndEveryLineEndRead) {
    struct Case {
        const char* what;
        std::string bom;
        std::string lineEnd;
    };
    // The three bytes are the UTF-8 form of the byte-order mark. The last case joins it with CR
    // alone, so the mark has to be skipped and the lines split without any LF in the text.
    const Case cases[] = {{"byte-order mark", "\xEF\xBB\xBF", "\n"},
                          {"CR LF line ends", "", "\r\n"},
                          {"CR-only line ends", "", "\r"},
                          {"both", "\xEF\xBB\xBF", "\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DungeonPlan plan;
        plan.listFile = "dungeon.txt";
        std::vector<RoomProblem> problems;
        std::vector<std::string> names;
        // The list of rooms is read with the same mark and line ends as the rooms. Its names are
        // only compared; the rooms below come from memory, not from files.
        EXPECT_TRUE(DungeonPlan::parseList(
            "dungeon.txt",
            c.bom + "# the rooms" + c.lineEnd + "room hall" + c.lineEnd + "room vault" + c.lineEnd,
            names, problems));
        EXPECT_EQ(names, (std::vector<std::string>{"hall", "vault"}));
        for (const char* name : {"hall.room", "vault.room"}) {
            // The mark stands once, ahead of the first line, as it would in a saved file.
            std::string text = c.bom;
            // The good text is split at its own line ends and joined again with those of the case,
            // so nothing else in it differs.
            for (const std::string& line : RoomText::lines(kGoodRooms.at(name))) {
                text += line + c.lineEnd;
            }
            RoomFile room;
            EXPECT_TRUE(RoomFile::parse(name, text, room, problems));
            plan.rooms.push_back(room);
        }
        EXPECT_TRUE(plan.check(problems));
        for (const RoomProblem& problem : problems) {
            ADD_FAILURE() << problem.text();
        }
    }
}

// A problem that quotes the file shows a terminal's control bytes escaped, never raw.
TEST(RoomFiles, ControlBytesInAProblemAreShownEscaped) {
    RoomFile room;
    std::vector<RoomProblem> problems;
    // The result is not looked at, as the wording of the problem is what counts here. The literal
    // is split after \x9b because a hex escape takes in every hex digit that follows and would
    // swallow the '1'. The bytes C2 9B are the UTF-8 form of a control character that terminals
    // may read like ESC followed by '['.
    RoomFile::parse("hall.room",
                    "look keep\n\x1b]0;pwned\x07\x1b[2J\xc2\x9b"
                    "1m\n",
                    room, problems);
    ASSERT_FALSE(problems.empty());
    // Compared in full: control bytes and the two non-ASCII bytes become \x with two upper-case
    // digits, while the printable characters between them stay as they are.
    EXPECT_EQ(problems[0].text(),
              "hall.room:2: unknown line \"\\x1B]0;pwned\\x07\\x1B[2J\\xC2\\x9B1m\" (look, map, "
              "enemy, door, key, exit, sign or # for a comment)");
}

// A room file too large to be one is named as too large, not as missing.
TEST(RoomFiles, ARoomFileOverOneMebibyteIsNamedTooLarge) {
    // The process id keeps test processes running at the same time out of each other's folder;
    // clearing it first removes what an earlier process with the same id may have left.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("large_room_" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    // The unnamed streams close at the end of their statements, so the files are complete on disk
    // before load() reads them.
    std::ofstream(scratch / "dungeon.txt") << "room hall\nroom vault\n";
    std::ofstream(scratch / "hall.room") << kGoodRooms.at("hall.room");
    // The added line ends alone are one byte over 1 MiB (1048576 bytes). Being blank lines after a
    // good room, they leave the size as the one thing wrong.
    std::ofstream(scratch / "vault.room")
        << kGoodRooms.at("vault.room") << std::string((1 << 20) + 1, '\n');
    DungeonPlan plan;
    std::vector<RoomProblem> problems;
    EXPECT_FALSE(DungeonPlan::load(scratch.string(), plan, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].text(), (scratch / "dungeon.txt").string() + ":2: the room file " +
                                      (scratch / "vault.room").string() +
                                      " is larger than 1 MiB, the most a room file may hold");
    std::filesystem::remove_all(scratch);
}

#ifdef DRIFTMOOR_CONTENT_GENERATOR
// The generator writes nothing for a broken room and says where the mistake is.
TEST(RoomFiles, TheGeneratorRefusesABrokenRoomNamingFileAndLine) {
    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("rooms_" + std::to_string(getpid()));
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch / "rooms");
    std::ofstream(scratch / "rooms" / "dungeon.txt") << "room hall\nroom vault\n";
    for (const auto& [name, text] : kGoodRooms) {
        std::ofstream(scratch / "rooms" / name) << text;
    }
    std::ofstream(scratch / "rooms" / "vault.room", std::ios::app) << "enemy AB ranger 0 EAST\n";
    const std::filesystem::path errors = scratch / "errors.txt";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child sends its output away and its errors to a file the parent can read later. It
    // leaves through _exit, which skips the exit handlers and buffered output copied from the test
    // process. Status 127 differs from the 1 expected of the generator, so a failed redirection or
    // start is not taken for a refusal.
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen(errors.c_str(), "w", stderr) == nullptr) {
            _exit(127);
        }
        // Returns only if the program could not be started. The path is given twice, as the file
        // to run and as its argument zero, and the list must end in a null pointer of type char*,
        // hence the cast.
        execl(DRIFTMOOR_CONTENT_GENERATOR, DRIFTMOOR_CONTENT_GENERATOR, (scratch / "out").c_str(),
              "--rooms", (scratch / "rooms").c_str(), "--dungeon", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // Waiting comes before reading the errors, so that the file is complete.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only for a child that exited by itself, so that is tested
    // first; one killed by a signal fails here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string vault = (scratch / "rooms" / "vault.room").string();
    EXPECT_NE(text.find(vault + ":10: \"AB\" is not a marker"), std::string::npos) << text;
    // The output folder was not created above, so its absence shows that the generator stopped
    // before writing anything.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out"));
    std::filesystem::remove_all(scratch);
}
#endif

}  // namespace
