#pragma once

#include <string>
#include <vector>

// Encodes 44100 Hz audio as an Ogg Vorbis file with fixed encoder settings and a fixed stream
// serial number, so the same samples always give the same bytes.
// `samples` holds `channels` interleaved values per frame, each -1 to 1.
bool writeOggVorbis(const std::string& path, int channels, const std::vector<float>& samples,
                    float quality);
