// Decodes arbitrary bytes as an Ogg Vorbis sound, whole and as a stream: reads with and without
// looping, seeks from each origin, and reads again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/VorbisAudioIO.h"
#include "audio/VorbisAudioStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VorbisAudioIO::loadOggVorbisData(data, size);
    std::unique_ptr<VorbisAudioStream> stream = VorbisAudioStream::createWithData(data, size);
    if (!stream) {
        return 0;
    }
    std::vector<uint8_t> buffer(4096);
    for (int pass = 0; pass < 4; pass++) {
        stream->read(buffer.size(), buffer.data(), pass % 2 == 1);
    }
    stream->seek(0, PCMAudioStream::SEEK_FROM_START);
    stream->seek(-1, PCMAudioStream::SEEK_FROM_END);
    stream->seek(1, PCMAudioStream::SEEK_FROM_CURRENT);
    stream->read(buffer.size(), buffer.data(), true);
    return 0;
}
