/*
 * Records where a run was, turns that into bytes and back, and answers where it was at a given
 * step. Samples name their room by its index in a list of names, so a name is stored once however
 * many samples use it. add and fromBytes both keep the two rules placeAt relies on: steps rise
 * strictly, and each room index points into the list.
 */
#include "game/runs/RunTrace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/IOUtilities.h"

namespace {

constexpr char MAGIC[4] = {'D', 'M', 'T', 'R'};
constexpr uint16_t VERSION = 1;
constexpr size_t SAMPLE_BYTES = 16;

// Lowest byte first whatever the machine's own order: 0x0102 in 2 bytes goes out as 02 01. size
// must not exceed 8, the length of the buffer.
void put(memwriteContext& out, uint64_t value, size_t size) {
    uint8_t bytes[8];
    for (size_t index = 0; index < size; index++) {
        bytes[index] = static_cast<uint8_t>(value >> (8 * index));
    }
    memwrite(&out, size, bytes);
}

bool get(memreadContext& in, size_t size, uint64_t* value) {
    uint8_t bytes[8] = {};
    if (!memread(&in, size, bytes)) {
        return false;
    }
    *value = 0;
    for (size_t index = 0; index < size; index++) {
        *value |= static_cast<uint64_t>(bytes[index]) << (8 * index);
    }
    return true;
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(uint64_t bits) {
    const uint32_t narrow = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &narrow, sizeof value);
    return value;
}

}  // namespace

void RunTrace::add(uint32_t step, const std::string& room, int32_t facing, float x, float y) {
    // Steps 0, 4, 8 and so on are kept. A step no later than the last one kept is dropped, so
    // calling twice for one step adds one sample.
    if (step % STEPS_PER_SAMPLE != 0 || (!samples_.empty() && samples_.back().step >= step)) {
        return;
    }
    // Trying the last sample's room first spares the search while the player stays in one room.
    size_t index = samples_.empty() ? 0 : samples_.back().room;
    if (index >= rooms_.size() || rooms_[index] != room) {
        index = static_cast<size_t>(std::find(rooms_.begin(), rooms_.end(), room) - rooms_.begin());
        if (index == rooms_.size()) {
            // The room count is written in 16 bits, so a 65536th name is not taken and its samples
            // are dropped.
            if (rooms_.size() >= UINT16_MAX) {
                return;
            }
            rooms_.push_back(room);
        }
    }
    samples_.push_back(
        {step, static_cast<uint16_t>(index), static_cast<uint8_t>(facing & 7), x, y});
}

std::vector<uint8_t> RunTrace::toBytes() const {
    memwriteContext out = memwriteContextInit(nullptr, 0, 0, true);
    memwrite(&out, sizeof MAGIC, MAGIC);
    put(out, VERSION, 2);
    put(out, rooms_.size(), 2);
    for (const std::string& room : rooms_) {
        const size_t length = std::min<size_t>(room.size(), UINT16_MAX);
        put(out, length, 2);
        memwrite(&out, length, room.data());
    }
    put(out, samples_.size(), 4);
    for (const Sample& sample : samples_) {
        put(out, sample.step, 4);
        put(out, sample.room, 2);
        put(out, sample.facing, 1);
        // Fills the sample up to SAMPLE_BYTES: 4 + 2 + 1 + 1 + 4 + 4 = 16.
        put(out, 0, 1);
        put(out, bitsOf(sample.x), 4);
        put(out, bitsOf(sample.y), 4);
    }
    return out.takeData();
}

std::optional<RunTrace> RunTrace::fromBytes(const std::vector<uint8_t>& bytes) {
    memreadContext in = memreadContextInit(bytes.data(), bytes.size());
    char magic[4];
    uint64_t version = 0;
    uint64_t roomCount = 0;
    if (!memread(&in, sizeof magic, magic) || std::memcmp(magic, MAGIC, sizeof magic) != 0 ||
        !get(in, 2, &version) || version != VERSION || !get(in, 2, &roomCount)) {
        return std::nullopt;
    }
    RunTrace trace;
    for (uint64_t index = 0; index < roomCount; index++) {
        uint64_t length = 0;
        if (!get(in, 2, &length) || length > in.length - in.position) {
            return std::nullopt;
        }
        trace.rooms_.emplace_back(reinterpret_cast<const char*>(in.data + in.position), length);
        in.position += length;
    }
    uint64_t sampleCount = 0;
    // Tested before reserving, so a false count cannot ask for huge memory: with 40 bytes left, 2
    // samples fit and 3 are refused. It also means the reads in the loop cannot run short, which
    // is why their results are not tested.
    if (!get(in, 4, &sampleCount) || sampleCount > (in.length - in.position) / SAMPLE_BYTES) {
        return std::nullopt;
    }
    trace.samples_.reserve(sampleCount);
    for (uint64_t index = 0; index < sampleCount; index++) {
        uint64_t step = 0, room = 0, facing = 0, zero = 0, x = 0, y = 0;
        get(in, 4, &step);
        get(in, 2, &room);
        get(in, 1, &facing);
        get(in, 1, &zero);
        get(in, 4, &x);
        get(in, 4, &y);
        const Sample sample{static_cast<uint32_t>(step), static_cast<uint16_t>(room),
                            static_cast<uint8_t>(facing), floatOf(x), floatOf(y)};
        // Steps rise, rooms are named, positions are numbers the game could have.
        if (room >= trace.rooms_.size() || facing > 7 || zero != 0 ||
            (!trace.samples_.empty() && sample.step <= trace.samples_.back().step) ||
            !(std::fabs(sample.x) <= 1.0e6f) || !(std::fabs(sample.y) <= 1.0e6f)) {
            // The position tests are written as !(... <= limit) so that NaN, for which <= is
            // false, is refused too.
            return std::nullopt;
        }
        trace.samples_.push_back(sample);
    }
    return trace;
}

// Needs a sample later than step, so the step of the very last sample already gives nothing.
std::optional<RunTrace::Place> RunTrace::placeAt(uint32_t step, const std::string& room) const {
    auto after =
        std::upper_bound(samples_.begin(), samples_.end(), step,
                         [](uint32_t value, const Sample& sample) { return value < sample.step; });
    if (after == samples_.begin() || after == samples_.end()) {
        return std::nullopt;
    }
    const Sample& before = *(after - 1);
    if (rooms_[before.room] != room) {
        return std::nullopt;
    }
    // Positions in two different rooms cannot be blended, so the place stays at the last one known
    // in this room.
    if (after->room != before.room) {
        return Place{before.x, before.y, before.facing};
    }
    // The divisor is at least 1 because steps rise strictly. Between x = 10 at step 4 and x = 12
    // at step 8, step 6 gives a share of 0.5 and x = 11.
    const float share =
        static_cast<float>(step - before.step) / static_cast<float>(after->step - before.step);
    return Place{before.x + (after->x - before.x) * share, before.y + (after->y - before.y) * share,
                 before.facing};
}
