// Decodes arbitrary bytes as an Ogg Vorbis sound, whole and as a stream: reads with and without
// looping, seeks from each origin, and reads again.
//
// The container drops every page whose checksum does not match, so a plain byte mutation almost
// never reaches the decoder. The custom mutator below mutates as libFuzzer would, either inside
// one page's body (keeping the page whole) or anywhere in the input, and then writes a fresh
// checksum into every complete page it finds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <ogg/ogg.h>

#include "audio/VorbisAudioIO.h"
#include "audio/VorbisAudioStream.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t PAGE_HEADER_SIZE = 27;  // up to and including the segment count

struct Page {
    size_t offset;
    size_t headerLength;  // with the segment table
    size_t bodyLength;
};

// Every complete page of the input, in order; bytes between pages are skipped one at a time.
std::vector<Page> findPages(const uint8_t* data, size_t size) {
    std::vector<Page> pages;
    size_t position = 0;
    while (position + PAGE_HEADER_SIZE <= size) {
        if (std::memcmp(data + position, "OggS", 4) != 0) {
            position++;
            continue;
        }
        size_t segments = data[position + PAGE_HEADER_SIZE - 1];
        size_t headerLength = PAGE_HEADER_SIZE + segments;
        if (position + headerLength > size) {
            break;
        }
        size_t bodyLength = 0;
        for (size_t segment = 0; segment < segments; segment++) {
            bodyLength += data[position + PAGE_HEADER_SIZE + segment];
        }
        if (position + headerLength + bodyLength > size) {
            position++;
            continue;
        }
        pages.push_back({position, headerLength, bodyLength});
        position += headerLength + bodyLength;
    }
    return pages;
}

void setChecksums(uint8_t* data, size_t size) {
    for (const Page& found : findPages(data, size)) {
        ogg_page page;
        page.header = data + found.offset;
        page.header_len = static_cast<long>(found.headerLength);
        page.body = data + found.offset + found.headerLength;
        page.body_len = static_cast<long>(found.bodyLength);
        ogg_page_checksum_set(&page);
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    std::minstd_rand random(seed);
    std::vector<Page> pages = findPages(data, size);
    std::erase_if(pages, [](const Page& page) { return page.bodyLength == 0; });
    if (!pages.empty() && random() % 4 != 0) {
        // Inside one page's body: the page keeps its length, so the pages around it stay whole.
        const Page& page = pages[random() % pages.size()];
        uint8_t* body = data + page.offset + page.headerLength;
        std::vector<uint8_t> original(body, body + page.bodyLength);
        size_t length = LLVMFuzzerMutate(body, page.bodyLength, page.bodyLength);
        if (length < page.bodyLength) {
            std::memcpy(body + length, original.data() + length, page.bodyLength - length);
        }
    } else {
        // Anywhere, headers included: granule positions, flags, sequence numbers and lengths.
        size = LLVMFuzzerMutate(data, size, maxSize);
    }
    setChecksums(data, size);
    return size;
}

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
