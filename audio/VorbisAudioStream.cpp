/*
 * Decodes Ogg Vorbis piece by piece, from a file or from memory. The create functions build the
 * object, open the decoder and copy the format into the base class fields, or return null; after
 * that read and seek work on the one decoder position. An error that leaves the decoder unusable
 * sets broken_, and from then on read returns 0 and seek fails.
 */
#include "audio/VorbisAudioStream.h"

#include <cstdio>
#include <utility>

#include "audio/VorbisAudioIO.h"

std::unique_ptr<VorbisAudioStream> VorbisAudioStream::createWithFile(const std::string& path) {
    std::unique_ptr<VorbisAudioStream> stream(new VorbisAudioStream());
    if (!stream->openFile(path)) {
        return nullptr;
    }
    return stream;
}

std::unique_ptr<VorbisAudioStream> VorbisAudioStream::createWithData(std::vector<uint8_t> bytes) {
    std::unique_ptr<VorbisAudioStream> stream(new VorbisAudioStream());
    stream->ownedData_ = std::move(bytes);
    // Set up after the move, so that the reader refers to the bytes this stream owns and keeps
    // alive.
    stream->reader_ = memreadContextInit(stream->ownedData_.data(), stream->ownedData_.size());
    if (!stream->openData()) {
        return nullptr;
    }
    return stream;
}

// Stores nothing in ownedData_, so unlike the vector overload it does not keep the bytes alive for
// the caller.
std::unique_ptr<VorbisAudioStream> VorbisAudioStream::createWithData(const void* bytes,
                                                                     size_t length) {
    std::unique_ptr<VorbisAudioStream> stream(new VorbisAudioStream());
    stream->reader_ = memreadContextInit(bytes, length);
    if (!stream->openData()) {
        return nullptr;
    }
    return stream;
}

VorbisAudioStream::~VorbisAudioStream() {
    // A decoder that failed to open must not be cleared; for one opened from a file, ov_clear also
    // closes the file.
    if (decoderOpen_) {
        ov_clear(&decoder_);
    }
}

bool VorbisAudioStream::openFile(const std::string& path) {
    int result = ov_fopen(path.c_str(), &decoder_);
    if (result != 0) {
        std::fprintf(stderr, "Error: ov_fopen returned %d\n", result);
        std::fprintf(stderr, "Error: Couldn't open %s as Ogg Vorbis audio\n", path.c_str());
        return false;
    }
    decoderOpen_ = true;
    if (!readStreamInfo()) {
        std::fprintf(stderr, "Error: Couldn't open %s as Ogg Vorbis audio\n", path.c_str());
        return false;
    }
    return true;
}

bool VorbisAudioStream::openData() {
    int result =
        ov_open_callbacks(&reader_, &decoder_, nullptr, 0, VorbisAudioIO::memoryCallbacks());
    if (result != 0) {
        std::fprintf(stderr, "Error: ov_open_callbacks returned %d\n", result);
        return false;
    }
    // Set before the format is read, so the destructor still releases the decoder if that step
    // fails.
    decoderOpen_ = true;
    return readStreamInfo();
}

bool VorbisAudioStream::readStreamInfo() {
    vorbis_info* info = ov_info(&decoder_, -1);
    if (info == nullptr) {
        std::fprintf(stderr, "Error: ov_info returned NULL\n");
        return false;
    }
    // Matches the 2-byte samples that read asks ov_read for.
    bytesPerSample = 2;
    channelCount = static_cast<uint32_t>(info->channels);
    sampleRate = static_cast<uint32_t>(info->rate);
    ogg_int64_t total = ov_pcm_total(&decoder_, -1);
    // The library reports an unknown length as a negative number; it is stored as 0.
    frameCount = total > 0 ? static_cast<size_t>(total) : 0;
    return true;
}

size_t VorbisAudioStream::read(size_t byteCount, void* buffer, bool loop) {
    if (byteCount == 0) {
        return 0;
    }
    if (broken_) {
        return 0;
    }
    char* bytes = static_cast<char*>(buffer);
    size_t gathered = 0;
    // A looping stream that yields nothing between two rewinds has no samples at all: give up
    // instead of spinning forever.
    bool producedSinceRewind = true;
    while (gathered < byteCount) {
        size_t missing = byteCount - gathered;
        // ov_read takes an int, so very large requests are split; the loop gathers the rest.
        int request = missing > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(missing);
        long result = ov_read(&decoder_, bytes + gathered, request, 0, 2, 1, &currentSection);
        if (result > 0) {
            gathered += static_cast<size_t>(result);
            producedSinceRewind = true;
        } else if (result == 0) {
            // A looped read of 2500 bytes from a 1000-byte track takes 1000, rewinds, takes 1000,
            // rewinds and takes 500. An empty track rewinds once, again yields nothing, and
            // returns here.
            if (!loop || !producedSinceRewind) {
                return gathered;
            }
            if (ov_pcm_seek(&decoder_, 0) != 0) {
                broken_ = true;
                return gathered;
            }
            producedSinceRewind = false;
        } else if (result == OV_HOLE) {
            // A gap in the data (a lost or damaged page): decoding goes on after it.
            continue;
        } else {
            std::fprintf(stderr, "Error: ov_read returned %ld\n", result);
            broken_ = true;
            return gathered;
        }
    }
    return byteCount;
}

int VorbisAudioStream::seek(int64_t frame, int whence) {
    if (broken_) {
        return OV_EINVAL;
    }
    // Counted from the start unless whence says otherwise. From the end of a 100000-frame track,
    // -44100 leads to frame 55900.
    int64_t target = frame;
    if (whence == SEEK_FROM_CURRENT) {
        target = frame + ov_pcm_tell(&decoder_);
    } else if (whence == SEEK_FROM_END) {
        target = frame + static_cast<int64_t>(frameCount);
    }
    int result = ov_pcm_seek(&decoder_, target);
    // OV_EINVAL means the target was refused, for example for lying outside the track, before the
    // decoder moved, so the stream stays usable. After other errors its position cannot be relied
    // on.
    if (result != 0 && result != OV_EINVAL) {
        broken_ = true;
    }
    return result;
}
