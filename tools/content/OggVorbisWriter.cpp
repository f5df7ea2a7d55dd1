/*
 * Encodes a buffer of interleaved float samples into one Ogg Vorbis file in a single call, keeping
 * no state between calls. Blocks of up to 1024 frames go into the Vorbis analyser, its blocks
 * become packets, the packets are packed into an Ogg stream, and writePages moves finished pages
 * to disk. The three header packets must come first, and an empty write must mark the end before
 * the final flush.
 */
#include "tools/content/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kStreamSerial = 0x44726D72;
constexpr int kBlockFrames = 1024;

// With `flush` set, libogg also gives up partly filled pages; without it, pages come out only once
// enough data has gathered, which keeps the page overhead low. Having no page ready counts as
// success; only a short write returns false.
bool writePages(FILE* file, ogg_stream_state& stream, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) !=
                static_cast<size_t>(page.header_len) ||
            std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) !=
                static_cast<size_t>(page.body_len)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool writeOggVorbis(const std::string& path, int channels, const std::vector<float>& samples,
                    float quality) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, kSampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kStreamSerial);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing here makes the audio packets begin on a fresh page, as the Vorbis mapping for Ogg
    // requires.
    bool ok = writePages(file, stream, true);

    size_t frameCount = samples.size() / static_cast<size_t>(channels);
    size_t next = 0;
    bool ended = false;
    while (ok && !ended) {
        // 2500 frames are sent as 1024, 1024 and 452; the next pass gets 0 and ends the stream.
        size_t frames = std::min<size_t>(kBlockFrames, frameCount - next);
        if (frames == 0) {
            // A count of zero tells the encoder that the input is over, so the drain below also
            // receives the last blocks, with the end-of-stream mark.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
            for (size_t i = 0; i < frames; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Vorbis wants one array per channel: in stereo, frame 5 of channel 1 comes
                    // from index 11.
                    buffer[c][i] = std::clamp(samples[(next + i) * static_cast<size_t>(channels) +
                                                      static_cast<size_t>(c)],
                                              -1.0f, 1.0f);
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
            next += frames;
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = writePages(file, stream, false);
            }
        }
        if (frames == 0) {
            ended = true;
        }
    }
    ok = ok && writePages(file, stream, true);

    // Teardown runs in reverse order of setup, because the block refers to the analyser state and
    // that state to `info`.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // fclose stands first so that the file is closed even after a failure; it also reports errors
    // from buffered data.
    return std::fclose(file) == 0 && ok;
}
