#pragma once

#include <cstddef>
#include <memory>
#include <string>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "audio/PCMAudio.h"

// Decoding whole Ogg Vorbis sounds, and the memory callbacks through which the decoder reads
// bytes held in memory (its data source is a memreadContext).
namespace VorbisAudioIO {

// Nothing (with a message on standard error) when the file cannot be read or decoded.
std::unique_ptr<PCMAudio> loadOggVorbisFile(const std::string& path);
std::unique_ptr<PCMAudio> loadOggVorbisData(const void* bytes, size_t length);

// Encoding is not supported: both return false.
bool writeOggVorbisFile(const std::string& path, const PCMAudio& audio);
bool writeOggVorbisData(const PCMAudio& audio);

size_t memreadFunc(void* destination, size_t size, size_t count, void* dataSource);
int memseekFunc(void* dataSource, ogg_int64_t offset, int whence);
long memtellFunc(void* dataSource);

// read, seek and tell over a memreadContext; no close.
ov_callbacks memoryCallbacks();

}  // namespace VorbisAudioIO
