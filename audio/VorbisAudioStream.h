#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "audio/PCMAudioStream.h"
#include "framework/IOUtilities.h"

// An Ogg Vorbis source decoded on demand, from a file or from bytes in memory. The music is
// streamed this way, a second at a time and looping.
class VorbisAudioStream : public PCMAudioStream {
  public:
    // Nothing (with a message on standard error) when the data cannot be decoded.
    static std::unique_ptr<VorbisAudioStream> createWithFile(const std::string& path);
    // The stream keeps the encoded bytes.
    static std::unique_ptr<VorbisAudioStream> createWithData(std::vector<uint8_t> bytes);
    // The caller keeps `bytes` alive as long as the stream.
    static std::unique_ptr<VorbisAudioStream> createWithData(const void* bytes, size_t length);

    ~VorbisAudioStream() override;
    VorbisAudioStream(const VorbisAudioStream&) = delete;
    VorbisAudioStream& operator=(const VorbisAudioStream&) = delete;

    size_t read(size_t byteCount, void* buffer, bool loop) override;
    int seek(int64_t frame, int whence) override;

    int currentSection = 0;

  private:
    VorbisAudioStream() = default;
    bool openFile(const std::string& path);
    bool openData();
    bool readStreamInfo();

    memreadContext reader_;
    std::vector<uint8_t> ownedData_;
    bool decoderOpen_ = false;
    // Set by the first decoding or seeking error other than a gap in the data: the stream then
    // gives no more samples and refuses to seek. The decoder must not be asked again once it has
    // failed to get ready for a part of the stream, since it would then go on with that part
    // half set up.
    bool broken_ = false;
    OggVorbis_File decoder_{};
};
