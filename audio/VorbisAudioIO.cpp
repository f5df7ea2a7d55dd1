/*
 * Decodes a complete Ogg Vorbis sound into a PCMAudio, from a file or from memory. The file path
 * reads all bytes first and then takes the memory path, where the vorbisfile library pulls its
 * input through the read, seek and tell callbacks. Those share a memreadContext, which has to live
 * as long as the decoder that points to it.
 */
#include "audio/VorbisAudioIO.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/IOUtilities.h"

namespace VorbisAudioIO {

namespace {
constexpr int READ_PIECE_SIZE = 16384;
// The most room made ahead for the samples a stream announces: 1 MiB, six seconds of 16-bit
// stereo at 44.1 kHz, more than any sound effect.
constexpr ogg_int64_t MOST_BYTES_RESERVED = 1 << 20;
}  // namespace

std::unique_ptr<PCMAudio> loadOggVorbisFile(const std::string& path) {
    // errno keeps old values, so it is cleared first: a nonzero value afterwards then comes from
    // this read, and zero selects the other wording.
    errno = 0;
    std::optional<std::vector<uint8_t>> bytes = readFileSimple(path);
    if (!bytes) {
        std::fprintf(stderr, "Error: Couldn't read %s (%s)\n", path.c_str(),
                     errno != 0 ? std::strerror(errno) : "not a whole regular file");
        return nullptr;
    }
    std::unique_ptr<PCMAudio> audio = loadOggVorbisData(bytes->data(), bytes->size());
    if (!audio) {
        // The decoder's own message does not say which file it was.
        std::fprintf(stderr, "Error: Couldn't decode %s as Ogg Vorbis audio\n", path.c_str());
    }
    return audio;
}

std::unique_ptr<PCMAudio> loadOggVorbisData(const void* bytes, size_t length) {
    memreadContext reader = memreadContextInit(bytes, length);
    OggVorbis_File decoder;
    int result = ov_open_callbacks(&reader, &decoder, nullptr, 0, memoryCallbacks());
    if (result != 0) {
        std::fprintf(stderr, "Error: ov_open_callbacks returned %d\n", result);
        return nullptr;
    }
    vorbis_info* info = ov_info(&decoder, -1);
    if (info == nullptr) {
        std::fprintf(stderr, "Error: ov_info returned NULL\n");
        ov_clear(&decoder);
        return nullptr;
    }
    // Copied out now, because info points into the decoder and is no longer valid after ov_clear.
    uint32_t channels = static_cast<uint32_t>(info->channels);
    uint32_t rate = static_cast<uint32_t>(info->rate);

    std::vector<uint8_t> samples;
    // Room for the frames the stream announces, so the samples are not moved as they arrive. The
    // total comes from the granule position of the last page, which a damaged or crafted file can
    // set to anything, hence the bound; only the frames actually decoded count (below).
    const ogg_int64_t announced = ov_pcm_total(&decoder, -1);
    // Two bytes per sample. For stereo a frame is 4 bytes, so the reservation below stops at
    // 262144 frames; a longer sound just makes the vector grow.
    const ogg_int64_t frameBytes = static_cast<ogg_int64_t>(channels) * 2;
    if (announced > 0 && frameBytes > 0) {
        samples.reserve(static_cast<size_t>(std::min(announced, MOST_BYTES_RESERVED / frameBytes) *
                                            frameBytes));
    }
    char piece[READ_PIECE_SIZE];
    int section = 0;
    for (;;) {
        // Asks for little-endian, 2-byte, signed samples. The return value is a byte count, often
        // well below the piece size, and 0 at the end.
        long count = ov_read(&decoder, piece, READ_PIECE_SIZE, 0, 2, 1, &section);
        if (count == 0) {
            break;
        }
        // Any decoding error, a gap in the data included, gives up the whole sound along with what
        // was decoded so far.
        if (count < 0) {
            std::fprintf(stderr, "Error: ov_read returned %ld\n", count);
            ov_clear(&decoder);
            return nullptr;
        }
        samples.insert(samples.end(), piece, piece + count);
    }
    ov_clear(&decoder);
    // Only whole frames are kept: 10 bytes of stereo would give 2 frames and be cut to 8 bytes.
    // The test keeps a channel count of 0 from dividing by zero.
    size_t frameCount = frameBytes == 0 ? 0 : samples.size() / static_cast<size_t>(frameBytes);
    samples.resize(frameCount * static_cast<size_t>(frameBytes));
    return std::make_unique<PCMAudio>(2, channels, rate, frameCount, std::move(samples));
}

bool writeOggVorbisFile(const std::string&, const PCMAudio&) {
    return false;
}

bool writeOggVorbisData(const PCMAudio&) {
    return false;
}

// Copies what is left when more is asked for: with 10 bytes remaining, a request for 20 returns
// 10, and at the end 0, which the decoder takes as the end of the data. The result counts bytes,
// which equals the count of items when size is 1.
size_t memreadFunc(void* destination, size_t size, size_t count, void* dataSource) {
    memreadContext* reader = static_cast<memreadContext*>(dataSource);
    size_t wanted = size * count;
    size_t remaining = reader->length - reader->position;
    size_t copied = wanted <= remaining ? wanted : remaining;
    memread(reader, copied, destination);
    return copied;
}

int memseekFunc(void* dataSource, ogg_int64_t offset, int whence) {
    memreadContext* reader = static_cast<memreadContext*>(dataSource);
    ogg_int64_t base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<ogg_int64_t>(reader->position);
            break;
        case SEEK_END:
            base = static_cast<ogg_int64_t>(reader->length);
            break;
        default:
            return -1;
    }
    ogg_int64_t target = base + offset;
    // Standing exactly at the end is allowed: the decoder seeks there and asks for the position to
    // learn the length. A refused seek leaves the position unchanged.
    if (target < 0 || target > static_cast<ogg_int64_t>(reader->length)) {
        return -1;
    }
    reader->position = static_cast<size_t>(target);
    return 0;
}

long memtellFunc(void* dataSource) {
    return static_cast<long>(static_cast<memreadContext*>(dataSource)->position);
}

ov_callbacks memoryCallbacks() {
    ov_callbacks callbacks;
    callbacks.read_func = memreadFunc;
    callbacks.seek_func = memseekFunc;
    // With no close function ov_clear leaves the memory alone, so it stays with whoever supplied
    // it.
    callbacks.close_func = nullptr;
    callbacks.tell_func = memtellFunc;
    return callbacks;
}

}  // namespace VorbisAudioIO
