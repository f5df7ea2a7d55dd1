/*
 * Checks the recording format and the replay of recorded input. A recorder watches an
 * InputController and, at each nextStep, writes a record for a changed action; InputSession parses
 * those bytes, and InputPlayback applies them to a controller step by step. The tests compare
 * exact bytes, feed damaged data to the loader, and finally record to a file and replay it on a
 * second controller. Actions must be changed before nextStep is called for the step they belong
 * to.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "input/InputPlayback.h"
#include "input/InputRecorder.h"
#include "input/InputSession.h"

namespace {

// The order of the names is part of the expected data: a record refers to an action by its index
// here, so attack is 4. No input map is given, as the tests trigger actions directly.
InputController gameController() {
    return InputController(nullptr, {"left", "right", "down", "up", "attack", "special", "pause"});
}

// Counts completion events of a playback.
struct CompletionCounter {
    int count = 0;
    bool onComplete(Atom, void*) {
        count++;
        return true;
    }
};

// Builds the bytes that come before the records, low byte first: two for version 0, four for the
// start data's length (4), the start data itself (2, 0, 0, 0), two for the action count, then the
// names, each ended by a zero. The count must fit in one byte, as its high byte is fixed at 0.
std::vector<uint8_t> header(uint32_t actionCount, const char* names, size_t namesLength) {
    std::vector<uint8_t> bytes = {0, 0, 4, 0, 0, 0, 2, 0, 0, 0};
    bytes.push_back(static_cast<uint8_t>(actionCount));
    bytes.push_back(0);
    bytes.insert(bytes.end(), names, names + namesLength);
    return bytes;
}

}  // namespace

TEST(InputRecorder, WritesTheHeaderAndOneRecordPerChange) {
    InputController controller = gameController();
    // These four bytes become the start data, which is why the expected header and replayStartData
    // both hold 2, 0, 0, 0.
    int32_t playerClass = 2;
    auto recorder = InputRecorder::createWithMemwriteOutput(&controller, &playerClass, 4);
    Atom attack = Atom::fromString("attack");
    for (int frame = 0; frame < 6; frame++) {
        if (frame == 3)
            controller.triggerAction(attack);
        if (frame == 5)
            controller.releaseAction(attack);
        recorder->nextStep();
    }
    // sizeof counts the literal's closing zero, which ends the last name, "pause".
    const char names[] = "left\0right\0down\0up\0attack\0special\0pause";
    std::vector<uint8_t> expected = header(7, names, sizeof names);
    // Each record is a four-byte step delta and a two-byte action index. The press at frame 3
    // gives delta 3, and the release at frame 5 gives 5 - 3 = 2, both for action 4. Nothing in the
    // record tells press from release.
    std::vector<uint8_t> records = {3, 0, 0, 0, 4, 0, 2, 0, 0, 0, 4, 0};
    expected.insert(expected.end(), records.begin(), records.end());
    EXPECT_EQ(std::vector<uint8_t>(recorder->memoryData(),
                                   recorder->memoryData() + recorder->memoryLength()),
              expected);

    auto session = InputSession::loadData(recorder->memoryData(), recorder->memoryLength());
    ASSERT_TRUE(session);
    EXPECT_EQ(session->replayStartData, (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(session->actions.size(), 7u);
    EXPECT_EQ(session->events.size(), 2u);
}

// A recording that cannot be created, or whose first bytes find the disk full, is not made and
// says which file and why.
TEST(InputRecorder, FilesThatCannotBeWrittenAreReported) {
    InputController controller = gameController();
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"/nonexistent-folder/session.bin",
         "Error: Couldn't create the recording /nonexistent-folder/session.bin: No such file or "
         "directory\n"},
        {"/dev/full",
         "Error: Couldn't write the recording /dev/full: No space left on device; recording "
         "stopped\n"},
    };
    // The first path fails on opening because its folder does not exist. /dev/full opens normally
    // and refuses the write, so it reaches the second message.
    for (const Case& test : cases) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(InputRecorder::createWithFileOutput(&controller, nullptr, 0, test.path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.message);
    }
}

TEST(InputSession, LoaderErrors) {
    const char names[] = "left\0attack";
    // Twelve bytes of fixed fields, twelve of names and a six-byte record make 30. The offsets
    // changed in the cases depend on this: resizing to 14 leaves only "le" of the first name, and
    // size - 2 is the low byte of the record's action index, where 2 is one past the last valid
    // index.
    std::vector<uint8_t> good = header(2, names, sizeof names);
    std::vector<uint8_t> record = {0, 0, 0, 0, 1, 0};
    good.insert(good.end(), record.begin(), record.end());

    // Takes the bytes by value, so each case alters its own copy and `good` stays intact for the
    // next.
    auto with = [](std::vector<uint8_t> bytes, auto change) {
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t error;  // -1: loads
    } cases[] = {
        {"good", good, -1},
        {"five extra bytes", with(good, [](auto& b) { b.insert(b.end(), 5, 7); }), -1},
        {"version 1", with(good, [](auto& b) { b[0] = 1; }),
         INPUT_SESSION_ERROR_VERSION_UNSUPPORTED},
        {"empty", {}, INPUT_SESSION_ERROR_INVALID_DATA},
        {"cut in the header", with(good, [](auto& b) { b.resize(5); }),
         INPUT_SESSION_ERROR_INVALID_DATA},
        {"huge start data", with(good, [](auto& b) { b[5] = 0xFF; }),
         INPUT_SESSION_ERROR_INVALID_DATA},
        {"cut in a name", with(good, [](auto& b) { b.resize(14); }),
         INPUT_SESSION_ERROR_INVALID_DATA},
        {"index M", with(good, [](auto& b) { b[b.size() - 2] = 2; }),
         INPUT_SESSION_ERROR_ACTION_INDEX_OUT_OF_RANGE},
    };
    for (const Case& test : cases) {
        // Reset for each case, because a successful load is expected to leave the value at -1.
        int32_t error = -1;
        auto session = InputSession::loadData(test.bytes.data(), test.bytes.size(), &error);
        EXPECT_EQ(error, test.error) << test.what;
        EXPECT_EQ(session != nullptr, test.error == -1) << test.what;
    }
    int32_t error = -1;
    EXPECT_FALSE(InputSession::loadFile("/nonexistent/session.bin", &error));
    EXPECT_EQ(error, INPUT_SESSION_ERROR_FILE_NOT_FOUND);
}

TEST(InputPlayback, AppliesRecordsAtTheirStepsAndCompletesOnce) {
    InputController controller = gameController();
    InputSession session;
    session.actions = {Atom::fromString("attack"), Atom::fromString("left"),
                       Atom::fromString("unknown")};
    // attack down at step 2, left down and unknown toggled in the same step 4, attack up at 5.
    session.events = {{2, 0}, {2, 1}, {0, 2}, {1, 0}};
    InputPlayback playback(&controller, &session);
    CompletionCounter counter;
    // Registered before the first step so that no completion is missed. The loop runs two steps
    // beyond the last event to show that completion is not announced again.
    playback.eventDispatcher.registerForEvent<&CompletionCounter::onComplete>(
        Atom::fromString("INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE"), &counter);

    std::vector<std::string> states;
    for (int step = 0; step < 8; step++) {
        playback.step();
        states.push_back(
            std::string(controller.isActionTriggered(Atom::fromString("attack")) ? "A" : "-") +
            (controller.isActionTriggered(Atom::fromString("left")) ? "L" : "-"));
    }
    EXPECT_EQ(states, (std::vector<std::string>{"--", "--", "A-", "A-", "AL", "-L", "-L", "-L"}));
    EXPECT_EQ(counter.count, 1);
    EXPECT_TRUE(playback.actionStates[2]);  // toggled, though the controller ignores it

    playback.rewind();
    EXPECT_EQ(playback.eventIndex, 0u);
    EXPECT_TRUE(controller.isActionTriggered(Atom::fromString("left")));  // nothing released

    // With no events the playback still completes, and a second step does not repeat it.
    InputSession empty;
    InputPlayback emptyPlayback(&controller, &empty);
    CompletionCounter emptyCounter;
    emptyPlayback.eventDispatcher.registerForEvent<&CompletionCounter::onComplete>(
        Atom::fromString("INPUT_PLAYBACK_EVENT_PLAYBACK_COMPLETE"), &emptyCounter);
    emptyPlayback.step();
    emptyPlayback.step();
    EXPECT_EQ(emptyCounter.count, 1);
}

TEST(InputRecorder, FileRecordingPlaysBackTheSameActions) {
    // The process ID keeps test runs going on at the same time from sharing a file.
    std::string path = std::filesystem::temp_directory_path() /
                       ("driftmoor-recording-test-" + std::to_string(getpid()) + ".bin");
    InputController recorded = gameController();
    {
        auto recorder = InputRecorder::createWithFileOutput(&recorded, nullptr, 0, path);
        ASSERT_TRUE(recorder);
        // Each name toggles its action and nullptr leaves a step unchanged. Right goes down at
        // step 0 and up at 5, attack down at 2 and up at 3, giving deltas 0, 2, 1, 2.
        const char* script[] = {"right", nullptr, "attack", "attack", nullptr, "right"};
        for (const char* name : script) {
            if (name) {
                Atom action = Atom::fromString(name);
                recorded.isActionTriggered(action) ? recorded.releaseAction(action)
                                                   : recorded.triggerAction(action);
            }
            recorder->nextStep();
        }
    }
    // The recorder was destroyed at the end of the block above, so the file is read only after it
    // is done with it.
    auto session = InputSession::loadFile(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->events.size(), 4u);
    EXPECT_EQ(session->events[2].stepDelta, 1u);

    InputController replayed = gameController();
    InputPlayback playback(&replayed, session.get());
    bool rightAtStep[6];
    for (int step = 0; step < 6; step++) {
        playback.step();
        rightAtStep[step] = replayed.isActionTriggered(Atom::fromString("right"));
    }
    // Right is held from step 0 until its second record at step 5 releases it.
    EXPECT_TRUE(rightAtStep[0] && rightAtStep[4]);
    EXPECT_FALSE(rightAtStep[5]);
}
