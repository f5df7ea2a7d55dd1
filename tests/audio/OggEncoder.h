/*
 * Builds sound fixtures in two steps: one function fills a vector with interleaved 16-bit sine
 * samples, the other pushes such a vector through libvorbis and libogg and returns the file's
 * bytes. Samples enter the encoder as floats in chunks, come back as blocks, then packets, then
 * Ogg pages, and each page is appended to the result as it is completed. The channel count must
 * not be zero, since the sample count is divided by it.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vorbis/vorbisenc.h>

// Encodes interleaved 16-bit samples as an Ogg Vorbis file in memory, so the tests make their own
// sound fixtures.
inline std::vector<uint8_t> encodeOggVorbis(const std::vector<int16_t>& samples, int channels,
                                            long rate) {
    std::vector<uint8_t> out;
    // The page points into the stream's own buffers, which later stream calls may reuse, so its
    // bytes are copied out at once.
    auto append = [&out](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces out pages that are not yet full, so the three header packets are complete
    // before any audio and the first audio packet starts on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        append(page);
    }
    // Integer division drops a trailing partial frame.
    size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool finished = false;
    while (!finished) {
        // With 7500 frames this gives seven chunks of 1024, one of 332, then 0.
        size_t chunk = frames - done < 1024 ? frames - done : 1024;
        if (chunk == 0) {
            // Writing zero frames marks the end of the input. Without it the last page would never
            // carry the end flag that stops the outer loop.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            for (size_t frame = 0; frame < chunk; frame++) {
                for (int channel = 0; channel < channels; channel++) {
                    // Scales -32768..32767 to -1.0 up to just under 1.0.
                    buffer[channel][frame] =
                        samples[(done + frame) * static_cast<size_t>(channels) + channel] /
                        32768.0f;
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // A chunk may yield no block at all, because the encoder holds samples back until it has
        // enough of them to analyse.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    append(page);
                    if (ogg_page_eos(&page)) {
                        finished = true;
                    }
                }
            }
        }
    }
    // Cleared in reverse order of set-up; the info goes last because the analysis state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// A sine tone of `frames` frames on every channel.
inline std::vector<int16_t> sineTone(size_t frames, int channels, double frequency, long rate) {
    std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
    for (size_t frame = 0; frame < frames; frame++) {
        // The peak of 8000 is about a quarter of full scale, so the tone cannot overflow 16 bits.
        int16_t value = static_cast<int16_t>(
            8000.0 * std::sin(2.0 * 3.14159265358979 * frequency * static_cast<double>(frame) /
                              static_cast<double>(rate)));
        for (int channel = 0; channel < channels; channel++) {
            samples[frame * static_cast<size_t>(channels) + channel] = value;
        }
    }
    return samples;
}
