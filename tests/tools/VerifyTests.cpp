// driftmoor-replay --verify: a run record is checked by replaying the recording it names.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/IOUtilities.h"
#include "game/runs/RunRecord.h"

namespace {

// The two paths come from build-time definitions, so the tests do not depend on the working
// directory. The shipped sessions are read in place. A test that edits one works on a copy in its
// own folder.
const std::filesystem::path SESSIONS = std::filesystem::path(DRIFTMOOR_FIXTURES_DIR) / "sessions";
const std::filesystem::path RESOURCES = std::filesystem::path(DRIFTMOOR_SOURCE_DIR) / "Resources";
const char* const CLASSES[] = {"berserker", "ranger", "spy", "duelist", "speedster"};

// `status` is the program's exit status, or -1 when the command did not end by a normal exit. The
// two streams are kept apart so that a test can tell a result from a complaint.
struct Outcome {
    int status;
    std::string output;
    std::string errors;
};

// Runs the replay program through the shell and waits for it to end. A pipe from popen carries one
// stream only, so standard error goes to a temporary file that is read afterwards. The process id
// in its name keeps test processes running side by side from sharing it.
Outcome verify(const std::filesystem::path& record) {
    const std::filesystem::path errors =
        std::filesystem::temp_directory_path() / ("verify-errors-" + std::to_string(getpid()));
    const std::string command = std::string(DRIFTMOOR_REPLAY_PROGRAM) + " --resources " +
                                RESOURCES.string() + " --verify " + record.string() + " 2>" +
                                errors.string();
    FILE* pipe = popen(command.c_str(), "r");
    Outcome outcome{-1, "", ""};
    std::array<char, 256> buffer{};
    // Reads to the end of the stream before pclose, so the child is never stuck on a full pipe. A
    // line longer than 255 characters arrives in pieces, which the appending joins again.
    while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        outcome.output += buffer.data();
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    // A failed popen leaves -1 here, which does not count as a normal exit either. The result is
    // then -1, which matches none of the statuses 0, 1 and 2 that the tests expect.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::optional<std::vector<uint8_t>> text = readFileSimple(errors.string());
    outcome.errors = text ? std::string(text->begin(), text->end()) : "";
    std::filesystem::remove(errors);
    return outcome;
}

class VerifyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder per process is enough, because TearDown empties it away before the next test
        // of the same process begins.
        folder_ = std::filesystem::temp_directory_path() / ("verify-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A copy of a shipped session and its record in the test's folder.
    RunRecord copy(const char* name) {
        // copy_file throws when the target exists, so a test can copy each name once. That is why
        // the tests below use a different class for each change.
        std::filesystem::copy_file(SESSIONS / (std::string(name) + ".session"),
                                   folder_ / (std::string(name) + ".session"));
        std::optional<std::vector<uint8_t>> text =
            readFileSimple((SESSIONS / (std::string(name) + ".record.json")).string());
        EXPECT_TRUE(text);
        std::optional<RunRecord> record =
            RunRecord::fromJSON(std::string(text->begin(), text->end()));
        EXPECT_TRUE(record);
        // An ASSERT cannot be used in a function that returns a value. A record that does not
        // parse is therefore noted as a failure and replaced by an empty one.
        return record.value_or(RunRecord{});
    }
    std::filesystem::path write(const RunRecord& record, const char* name) {
        const std::filesystem::path path = folder_ / (std::string(name) + ".record.json");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before verify starts the program. An earlier record of the same name is overwritten.
        std::ofstream(path) << record.toJSON();
        return path;
    }
    std::filesystem::path folder_;
};

TEST_F(VerifyTest, AcceptsEveryShippedRunAndPrintsItsTimeAndSplits) {
    for (const char* name : CLASSES) {
        SCOPED_TRACE(name);
        const Outcome outcome = verify(SESSIONS / (std::string(name) + ".record.json"));
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_NE(outcome.output.find("outcome complete\n"), std::string::npos);
        // The newline in front ties the match to the start of a line.
        EXPECT_NE(outcome.output.find("\nsplit entry_hall "), std::string::npos);
        EXPECT_NE(outcome.output.find("\nstate_hash "), std::string::npos);
        EXPECT_NE(outcome.output.find("verified\n"), std::string::npos);
    }
    // The time is the steps divided by 120, as m:ss.cc.
    const RunRecord record = copy("spy");
    // This record has been parsed and written again by toJSON, so the run also shows that the
    // round trip keeps it valid.
    const Outcome outcome = verify(write(record, "spy"));
    EXPECT_NE(outcome.output.find("time " + RunRecord::formatTime(record.steps) + " (" +
                                  std::to_string(record.steps) + " steps)"),
              std::string::npos)
        << outcome.output;
}

TEST_F(VerifyTest, RefusesARunThatDoesNotGoAsItsRecordClaims) {
    // One input changed: a record early in the session names another action.
    RunRecord record = copy("ranger");
    const std::filesystem::path session = folder_ / "ranger.session";
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(session.string());
    ASSERT_TRUE(bytes);
    // The header: version, start data (4 bytes), 7 action names; records of 6 bytes follow.
    size_t header = 2 + 4 + 4 + 2;
    // Each name ends with a NUL: the inner loop stops on it and the step after it goes past. When
    // all seven are done, `header` is the offset of the first record.
    for (int name = 0; name < 7; name++) {
        while ((*bytes)[header] != 0) {
            header++;
        }
        header++;
    }
    // Two records of 6 bytes are skipped and the byte at offset 4 of the third is taken, 16 bytes
    // after the header. Adding one modulo 6 always gives a different value from 0 to 5: 2 becomes
    // 3, 5 becomes 0.
    const size_t actionByte = header + 6 * 2 + 4;
    (*bytes)[actionByte] = static_cast<uint8_t>(((*bytes)[actionByte] + 1) % 6);
    ASSERT_TRUE(writeFileSimple(session.string(), bytes->data(), bytes->size()));
    Outcome outcome = verify(write(record, "ranger"));
    EXPECT_EQ(outcome.status, 1) << outcome.errors;
    EXPECT_NE(outcome.errors.find("differs"), std::string::npos) << outcome.errors;

    // A time or a state hash made up.
    for (int change = 0; change < 3; change++) {
        SCOPED_TRACE(change);
        // Each pass falsifies one field and leaves the session alone: the total is a second (120
        // steps) too short, the hash has its lowest bit flipped, or the second room is entered one
        // step early. The other fields stay true, so each must be compared by itself.
        RunRecord madeUp = copy(change == 0 ? "spy" : change == 1 ? "duelist" : "speedster");
        if (change == 0) {
            madeUp.steps -= 120;
        } else if (change == 1) {
            madeUp.stateHash ^= 1;
        } else {
            madeUp.rooms[1].step -= 1;
        }
        outcome = verify(write(madeUp, change == 0   ? "spy"
                                       : change == 1 ? "duelist"
                                                     : "speedster"));
        EXPECT_EQ(outcome.status, 1) << outcome.errors;
        EXPECT_NE(outcome.errors.find("differs"), std::string::npos) << outcome.errors;
    }
}

TEST_F(VerifyTest, AnUnreadableRecordOrRecordingIsStatusTwo) {
    EXPECT_EQ(verify(folder_ / "missing.record.json").status, 2);
    // The JSON stops in the middle of a member, so it cannot be parsed. Status 2 stands for input
    // that cannot be read, status 1 for a run that was replayed and disagrees.
    std::ofstream(folder_ / "broken.record.json") << "{\"format_version\": 1, \"class\": ";
    EXPECT_EQ(verify(folder_ / "broken.record.json").status, 2);
    RunRecord record = copy("berserker");
    record.recording = "elsewhere.session";
    EXPECT_EQ(verify(write(record, "berserker")).status, 2);
    // Said in words, not as a number.
    record.recording = "berserker.session";
    // The length is given because the text begins with a NUL, which would otherwise end the string
    // at once. Three bytes hold the two of the version but not the four of the length after it.
    std::ofstream(folder_ / "berserker.session", std::ios::binary | std::ios::trunc)
        << std::string("\0\0\x04", 3);
    const Outcome cut = verify(write(record, "berserker"));
    EXPECT_EQ(cut.status, 2);
    EXPECT_NE(cut.errors.find("berserker.session: the data end inside the header"),
              std::string::npos)
        << cut.errors;
    EXPECT_EQ(cut.errors.find("(error"), std::string::npos) << cut.errors;
}

// A record of 20 MB (a list of ten million numbers) once took 2 GB to parse; it is refused
// unread, in words, as is anything over the limit the manual page states.
TEST_F(VerifyTest, ARecordLargerThanItsLimitIsRefusedUnread) {
    std::string text = "{\"format_version\": 1, \"padding\": [0";
    // The shift binds tighter than the comparison, so the limit is 20 * 1,048,576 bytes. Each pass
    // adds two bytes, which makes about ten million numbers.
    while (text.size() < 20u << 20) {
        text += ",0";
    }
    // The brackets are closed, so the text is well-formed JSON and the refusal cannot be blamed on
    // its syntax.
    text += "]}";
    std::ofstream(folder_ / "large.record.json") << text;
    const Outcome outcome = verify(folder_ / "large.record.json");
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(outcome.errors.find("the file is larger than 1 MiB, the most it may hold"),
              std::string::npos)
        << outcome.errors;
}

// A session's bytes with its start data replaced by `start`.
std::vector<uint8_t> withStartData(const std::vector<uint8_t>& session,
                                   const std::vector<uint8_t>& start) {
    // The length of the start data is in bytes 2 to 5, lowest byte first: 4, 0, 0, 0 means 4. The
    // top byte is widened to unsigned before its shift, so a set high bit does not land in the
    // sign of an int.
    const uint32_t length =
        session[2] | session[3] << 8 | session[4] << 16 | static_cast<uint32_t>(session[5]) << 24;
    std::vector<uint8_t> bytes(session.begin(), session.begin() + 2);
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(start.size() >> shift));
    }
    bytes.insert(bytes.end(), start.begin(), start.end());
    // Everything after the old start data is kept as it was. With 4 old bytes it begins at offset
    // 10.
    bytes.insert(bytes.end(), session.begin() + 6 + length, session.end());
    return bytes;
}

// What a record claims beside the recording is checked too: an edit of any of it fails with
// status 1, named on standard error. The output says how many continues the run has.
TEST_F(VerifyTest, ARecordWhoseClaimsWereEditedFails) {
    // The unedited record has to pass first; otherwise the failures below would say nothing about
    // the edits.
    const Outcome good = verify(SESSIONS / "speedster.record.json");
    EXPECT_EQ(good.status, 0) << good.errors;
    EXPECT_NE(good.output.find("\ncontinues 0\n"), std::string::npos) << good.output;

    const RunRecord shipped = copy("speedster");
    const std::filesystem::path session = folder_ / "speedster.session";
    const std::optional<std::vector<uint8_t>> bytes = readFileSimple(session.string());
    ASSERT_TRUE(bytes);
    // The class and the speed 0.5 (a float's bits) as a game at half speed records them.
    const std::vector<uint8_t> halfSpeed = {4, 0, 0, 0, 0x00, 0x00, 0x00, 0x3f};
    // An empty `start` leaves the session's own bytes in place. A filled one changes the recording
    // while the record keeps its claims.
    const struct {
        const char* what;
        std::function<void(RunRecord&)> edit;
        std::vector<uint8_t> start;
    } cases[] = {
        {"a speed raised", [](RunRecord& r) { r.speed = 2.0; }, {}},
        {"a slowed run claimed at full speed", [](RunRecord&) {}, halfSpeed},
        {"a dungeon digest changed",
         [](RunRecord& r) { r.dungeonDigest = "0123456789abcdef"; },
         {}},
        {"a recording named by a path",
         [](RunRecord& r) { r.recording = "../speedster.session"; },
         {}},
        {"a recording name cut by a NUL",
         [](RunRecord& r) { r.recording = std::string("speedster.session\0.txt", 21); },
         {}},
        {"a continue where no room was entered",
         [](RunRecord& r) {
             // One step after the second room was entered, which is not the step of that entry.
             r.continues.push_back({r.rooms[1].step + 1, 100});
         },
         {}},
    };
    for (const auto& edit : cases) {
        SCOPED_TRACE(edit.what);
        RunRecord record = shipped;
        edit.edit(record);
        // The session is written anew for every case, so the half-speed bytes of one case do not
        // reach the next. The record likewise starts from the shipped one each time, and edits do
        // not add up.
        const std::vector<uint8_t> recording =
            edit.start.empty() ? *bytes : withStartData(*bytes, edit.start);
        ASSERT_TRUE(writeFileSimple(session.string(), recording.data(), recording.size()));
        const Outcome outcome = verify(write(record, "speedster"));
        EXPECT_EQ(outcome.status, 1) << outcome.output << outcome.errors;
        EXPECT_NE(outcome.errors.find("Error: "), std::string::npos) << outcome.errors;
    }

    // A continue at a room entry is shown with the steps it gave up, which the time counts.
    RunRecord continued = shipped;
    // This one lies exactly on the third room's entry, so it is accepted. The record's own step
    // count stays as shipped, and the 600 steps given up, five seconds, are added to the printed
    // time.
    continued.continues.push_back({continued.rooms[2].step, 600});
    ASSERT_TRUE(writeFileSimple(session.string(), bytes->data(), bytes->size()));
    const Outcome outcome = verify(write(continued, "speedster"));
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_NE(outcome.output.find("\ncontinues 1\n"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("time " + RunRecord::formatTime(shipped.steps + 600)),
              std::string::npos)
        << outcome.output;
}

}  // namespace
