/*
 * Writes one frame that succeeds and one that fails, with and without an encoder thread, and
 * expects the same results in the order of the writes.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "game/capture/ExportFrameWriter.h"

// Each frame's result names its file and, when it was not written, the cause, whichever thread
// wrote it.
TEST(ExportFrameWriter, ResultsNameTheFileAndTheCauseOfAFailure) {
    const std::string good = std::filesystem::temp_directory_path() /
                             ("export-frame-" + std::to_string(getpid()) + ".png");
    for (bool encoderThread : {false, true}) {
        SCOPED_TRACE(encoderThread);
        ExportFrameWriter writer(8, 4, encoderThread);
        writer.write(1, good, writer.takeImage());
        // On Linux, /dev/full can be opened but writing to it fails with ENOSPC, which gives a
        // repeatable full disk.
        writer.write(2, "/dev/full", writer.takeImage());
        std::vector<ExportFrameWriter::Result> results = writer.finish();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_TRUE(results[0].written);
        EXPECT_EQ(results[0].path, good);
        EXPECT_EQ(results[1].frame, 2u);
        EXPECT_FALSE(results[1].written);
        EXPECT_EQ(results[1].path, "/dev/full");
        EXPECT_EQ(results[1].error, ENOSPC);
        EXPECT_TRUE(std::filesystem::file_size(good) > 0);
        // Removed so that the next pass has to create the file itself.
        std::filesystem::remove(good);
    }
}
