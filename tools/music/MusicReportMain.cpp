// music_report: for every Ogg Vorbis track named on the command line, decoded as the game
// decodes it, one line: its length, its longest exactly repeating stretch (the track taken as a
// loop), its integrated loudness and its peak.
//
//   music_report TRACK.ogg...
//
// Ends with status 1 when a track doesn't decode.
#include <cmath>
#include <cstdio>
#include <span>

#include "audio/VorbisAudioIO.h"
#include "tools/music/MusicMeasures.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: %s TRACK.ogg...\n", argv[0]);
        return 2;
    }
    std::printf("%-36s %9s %9s %8s %9s\n", "track", "length", "repeat", "LUFS", "peak dBFS");
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        auto track = VorbisAudioIO::loadOggVorbisFile(argv[i]);
        if (!track) {
            std::fprintf(stderr, "Error: %s doesn't decode\n", argv[i]);
            status = 1;
            continue;
        }
        const int channels = static_cast<int>(track->channelCount);
        std::span<const int16_t> samples(track->samples16(),
                                         track->frameCount * track->channelCount);
        const double rate = track->sampleRate;
        const size_t repeat = MusicMeasures::longestRepeat(samples, channels);
        int peak = 0;
        for (int16_t s : samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        std::printf("%-36s %8.2fs %8.2fs %8.1f %9.2f\n", argv[i],
                    static_cast<double>(track->frameCount) / rate,
                    static_cast<double>(repeat) / rate,
                    MusicMeasures::integratedLoudness(samples, channels),
                    peak > 0 ? 20.0 * std::log10(peak / 32768.0) : -120.0);
    }
    return status;
}
