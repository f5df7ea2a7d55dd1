/*
 * Checks Vorbis decoding through the whole-file loader, the incremental stream and the memory
 * callbacks. Good input is encoded on the spot from sine tones, so the expected sizes follow from
 * frames times channels times two bytes; bad input is garbage, a cut file, a missing path and one
 * stored corpus file. Several tests decode the same bytes by both routes or read one stream
 * repeatedly, so the order of reads and seeks matters within a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/VorbisAudioIO.h"
#include "audio/VorbisAudioStream.h"
#include "tests/audio/OggEncoder.h"

namespace {

// 7500 mono frames: 15000 bytes decoded.
std::vector<uint8_t> shortMonoTone() {
    return encodeOggVorbis(sineTone(7500, 1, 440, 44100), 1, 44100);
}

}  // namespace

TEST(VorbisAudioIO, DecodesAStereoFileWithFourBytesPerFrame) {
    std::vector<uint8_t> ogg = encodeOggVorbis(sineTone(22050, 2, 440, 44100), 2, 44100);
    std::unique_ptr<PCMAudio> audio = VorbisAudioIO::loadOggVorbisData(ogg.data(), ogg.size());
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->channelCount, 2u);
    EXPECT_EQ(audio->sampleRate, 44100u);
    EXPECT_EQ(audio->bytesPerSample, 2u);
    EXPECT_EQ(audio->frameCount, 22050u);
    // Two channels of two bytes make 4 bytes a frame, 88200 bytes in all.
    EXPECT_EQ(audio->samples.size(), 22050u * 4);
    // Writing is expected to report failure even for a well-formed sound.
    EXPECT_FALSE(VorbisAudioIO::writeOggVorbisData(*audio));
}

TEST(VorbisAudioIO, DataThatIsNotOggVorbisMakesNoSound) {
    std::vector<uint8_t> garbage(4000, 0x5A);
    // Capturing must start before the calls that print, and fetching the text ends the capture, so
    // each group of calls below opens its own.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(VorbisAudioIO::loadOggVorbisData(garbage.data(), garbage.size()));
    EXPECT_FALSE(VorbisAudioStream::createWithData(garbage));
    std::string errors = testing::internal::GetCapturedStderr();
    // The trailing minus demands a negative code without pinning which one.
    EXPECT_NE(errors.find("Error: ov_open_callbacks returned -"), std::string::npos) << errors;

    // A file cut in the middle of its headers is refused the same way.
    std::vector<uint8_t> ogg = shortMonoTone();
    // Sixty bytes hold the 58-byte first page, with the identification header, and two bytes of
    // the next page.
    ogg.resize(60);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(VorbisAudioIO::loadOggVorbisData(ogg.data(), ogg.size()));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: ov_open_callbacks"),
              std::string::npos);

    testing::internal::CaptureStderr();
    // A missing file fails while being opened, before any decoding, hence a different message from
    // the cases above.
    EXPECT_FALSE(VorbisAudioIO::loadOggVorbisFile("/nonexistent/sound.ogg"));
    EXPECT_FALSE(VorbisAudioStream::createWithFile("/nonexistent/sound.ogg"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: ov_fopen returned"),
              std::string::npos);
}

TEST(VorbisAudioStream, LoopingReadStartsOverSeamlessly) {
    std::vector<uint8_t> ogg = shortMonoTone();
    std::unique_ptr<PCMAudio> whole = VorbisAudioIO::loadOggVorbisData(ogg.data(), ogg.size());
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->samples.size(), 15000u);
    std::unique_ptr<VorbisAudioStream> stream = VorbisAudioStream::createWithData(ogg);
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->frameCount, 7500u);
    std::vector<uint8_t> buffer(100000);
    // A looping read fills the whole request, although one pass of the sound has only 15000 bytes.
    ASSERT_EQ(stream->read(buffer.size(), buffer.data(), true), buffer.size());
    // Compares the six whole passes at offsets 0 to 75000. The last 10000 bytes are a partial
    // seventh pass and are not compared.
    for (size_t offset = 0; offset + 15000 <= buffer.size(); offset += 15000) {
        EXPECT_TRUE(std::equal(whole->samples.begin(), whole->samples.end(),
                               buffer.begin() + static_cast<long>(offset)))
            << offset;
    }
}

TEST(VorbisAudioStream, ReadingPastTheEndWithoutLoopAndSeeking) {
    std::vector<uint8_t> ogg = shortMonoTone();
    std::unique_ptr<VorbisAudioStream> stream =
        VorbisAudioStream::createWithData(ogg.data(), ogg.size());
    ASSERT_TRUE(stream);
    std::vector<uint8_t> buffer(20000);
    // A request for zero bytes must not move the position: the next read still gets all 15000.
    EXPECT_EQ(stream->read(0, buffer.data(), false), 0u);
    EXPECT_EQ(stream->read(buffer.size(), buffer.data(), false), 15000u);
    EXPECT_EQ(stream->read(buffer.size(), buffer.data(), false), 0u);

    // Offsets count frames, not bytes: 1000 frames before the end leave 2000 bytes. The seek also
    // revives a stream that has already been read to its end.
    EXPECT_EQ(stream->seek(-1000, PCMAudioStream::SEEK_FROM_END), 0);
    EXPECT_EQ(stream->read(buffer.size(), buffer.data(), false), 2000u);
    EXPECT_EQ(stream->seek(0, PCMAudioStream::SEEK_FROM_START), 0);
    // Relative to the start just set, so 7000 of the 7500 frames remain, or 14000 bytes.
    EXPECT_EQ(stream->seek(500, PCMAudioStream::SEEK_FROM_CURRENT), 0);
    EXPECT_EQ(stream->read(buffer.size(), buffer.data(), false), 14000u);
}

TEST(VorbisAudioIO, MemoryCallbacksFollowTheStdioContract) {
    const char bytes[] = "0123456789";
    memreadContext reader = memreadContextInit(bytes, 10);
    char out[16] = {};
    // Two times three gives 6, so the result counts bytes rather than items.
    EXPECT_EQ(VorbisAudioIO::memreadFunc(out, 2, 3, &reader), 6u);
    char rest[16] = {};
    // Only four of the ten bytes are left; a short read returns what there is. The zero-filled
    // buffer terminates the text for the comparison.
    EXPECT_EQ(VorbisAudioIO::memreadFunc(rest, 1, 10, &reader), 4u);
    EXPECT_STREQ(rest, "6789");
    EXPECT_EQ(VorbisAudioIO::memreadFunc(out, 1, 10, &reader), 0u);
    struct Seek {
        ogg_int64_t offset;
        int whence;
        int result;
        long position;
    } seeks[] = {
        {3, SEEK_SET, 0, 3},  {2, SEEK_CUR, 0, 5}, {-1, SEEK_END, 0, 9},  {-10, SEEK_CUR, -1, 9},
        {1, SEEK_END, -1, 9}, {0, 7, -1, 9},       {10, SEEK_SET, 0, 10},
    };
    // The rows depend on each other, since each starts where the previous one left the reader.
    // From 3, two forward is 5; one before the end is 9. Ten back from 9, one past the end and the
    // unknown origin 7 are refused and leave the position at 9, while 10, exactly the end, is
    // allowed.
    for (const Seek& seek : seeks) {
        EXPECT_EQ(VorbisAudioIO::memseekFunc(&reader, seek.offset, seek.whence), seek.result);
        EXPECT_EQ(VorbisAudioIO::memtellFunc(&reader), seek.position);
    }
}

// A chained file whose second part has a codebook that cannot be built: the decoder reports the
// broken part once, and asked again it would go on with that part half set up and divide by zero.
// The stream ends at the error and stays ended, looping or seeking; the whole-file loader refuses
// the file.
TEST(VorbisAudioStream, APartThatCannotBeDecodedEndsTheStreamForGood) {
    std::string path = std::string(DRIFTMOOR_SOURCE_DIR) +
                       "/fuzz/corpus/VorbisDecode/codebook-that-cannot-be-built.ogg";
    EXPECT_FALSE(VorbisAudioIO::loadOggVorbisFile(path));
    std::unique_ptr<VorbisAudioStream> stream = VorbisAudioStream::createWithFile(path);
    // Opening succeeds because the first part is sound; the error only shows up while reading.
    ASSERT_TRUE(stream);
    std::vector<uint8_t> buffer(1 << 20);
    // The buffer is larger than the good part, so a short count shows that the read stopped at the
    // error.
    EXPECT_LT(stream->read(buffer.size(), buffer.data(), false), buffer.size());
    // Looping comes first because a rewind would be the likeliest way to bring the stream back to
    // life.
    for (bool loop : {true, false, true}) {
        EXPECT_EQ(stream->read(buffer.size(), buffer.data(), loop), 0u);
    }
    EXPECT_NE(stream->seek(0, PCMAudioStream::SEEK_FROM_START), 0);
    EXPECT_EQ(stream->read(buffer.size(), buffer.data(), true), 0u);
}
