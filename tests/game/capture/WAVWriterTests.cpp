/*
 * Checks the bytes of a WAV header and the life of a file written through WAVWriter: create,
 * append, then finish, which trims the data and gives the file its final name. Until then the
 * final name does not exist, and a writer destroyed early leaves nothing behind. Failures come
 * back as errno values, through a pointer from create and as the return value from the other
 * calls. The file tests share a scratch folder that is rebuilt for each one.
 */
#include "game/capture/WAVWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(WAVHeaderTest, DescribesSixteenBitStereoAt44100) {
    uint8_t header[44];
    // The argument is the data size in bytes. The RIFF size adds the 36 header bytes that follow
    // it: 8820 + 36 = 8856 = 0x2298, stored low byte first.
    makeWAVHeader(2940 * 3, header);
    const uint8_t expected[44] = {
        'R',  'I',  'F',  'F',  0x98, 0x22, 0x00, 0x00,  // 8820 + 36
        'W',  'A',  'V',  'E',  'f',  'm',  't',  ' ',  16,   0,    0,    0,
        1,    0,    2,    0,    0x44, 0xAC, 0x00, 0x00,                          // 44100
        0x10, 0xB1, 0x02, 0x00,                                                  // 176400
        4,    0,    16,   0,    'd',  'a',  't',  'a',  0x74, 0x22, 0x00, 0x00,  // 8820
    };
    EXPECT_EQ(std::vector<uint8_t>(header, header + 44),
              std::vector<uint8_t>(expected, expected + 44));
}

class WAVWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("wav_writer_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
    }
    // Runs even when an ASSERT ends the test early, so no files stay behind.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    static std::vector<uint8_t> bytesOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path folder_;
};

// The samples appended, cut to the size asked for, behind a header that says that size; the
// partial file is gone once the file has its name.
TEST_F(WAVWriterTest, FinishedFileHoldsWhatItsHeaderSays) {
    const std::filesystem::path path = folder_ / "audio.wav";
    int error = 0;
    auto writer = WAVWriter::create(path.string(), &error);
    ASSERT_NE(writer, nullptr) << error;
    EXPECT_FALSE(std::filesystem::exists(path)) << "named before it is whole";
    std::vector<int16_t> samples(2 * 10);
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = static_cast<int16_t>(i + 1);
    }
    // The count is in stereo frames, not samples: 10 frames of 2 samples of 2 bytes are 40 bytes,
    // so two appends make 80.
    ASSERT_EQ(writer->append(samples.data(), 10), 0);
    ASSERT_EQ(writer->append(samples.data(), 10), 0);
    EXPECT_EQ(writer->dataSize(), 80u);
    // Asking for 1000 bytes keeps the 80 there are; asking for 48 cuts the data short.
    for (uint32_t asked : {1000u, 48u}) {
        SCOPED_TRACE(asked);
        const uint32_t kept = std::min(asked, 80u);
        // The first pass uses the writer filled above. A finished writer is not reused, so the
        // second pass fills a new one, whose file takes the place of the first under the same
        // name.
        if (asked != 1000u) {
            writer = WAVWriter::create(path.string(), &error);
            ASSERT_NE(writer, nullptr);
            writer->append(samples.data(), 10);
            writer->append(samples.data(), 10);
        }
        ASSERT_EQ(writer->finish(asked), 0);
        const std::vector<uint8_t> bytes = bytesOf(path);
        // This has to stop the test on a mismatch, because the checks below index into the bytes.
        ASSERT_EQ(bytes.size(), 44u + kept);
        uint8_t header[44];
        makeWAVHeader(kept, header);
        EXPECT_TRUE(std::equal(header, header + 44, bytes.begin()));
        EXPECT_EQ(bytes[44], 1);
        // The first block takes 40 bytes, so the second starts at 44 + 40 with sample 1, low byte
        // first; this still lies within the 48 bytes kept.
        EXPECT_EQ(bytes[44 + 40], 1) << "the second block follows the first";
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
    }
}

TEST_F(WAVWriterTest, LeavesWhatIsNotAFileAloneAndDropsAnUnfinishedFile) {
    std::filesystem::create_directories(folder_ / "taken.wav");
    int error = 0;
    EXPECT_EQ(WAVWriter::create((folder_ / "taken.wav").string(), &error), nullptr);
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "taken.wav"));
    // Cleared so that the code checked next can only come from the second call.
    error = 0;
    EXPECT_EQ(WAVWriter::create((folder_ / "missing" / "audio.wav").string(), &error), nullptr);
    EXPECT_EQ(error, ENOENT);

    const std::filesystem::path path = folder_ / "audio.wav";
    auto writer = WAVWriter::create(path.string(), &error);
    ASSERT_NE(writer, nullptr);
    const int16_t samples[2] = {1, 2};
    writer->append(samples, 1);
    // Destroying the writer without finish discards the data, so both names must be absent.
    writer.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
}

}  // namespace
