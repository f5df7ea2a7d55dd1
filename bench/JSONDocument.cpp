// Parsing and emitting a generated JSON document of about 1 MB (objects, arrays, numbers,
// strings with escapes), at 1x and 4x that size to show that both grow linearly. The baseline is
// one plain pass over the same text (copying it and counting its quotes), measured in the same
// run: report parse and emission times as ratios against it.
//
//   cmake --build build/release --target bench_JSONDocument &&
//   ./build/release/bench/bench_JSONDocument
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "serialization/JSONEmitter.h"
#include "serialization/JSONParser.h"

namespace {

// A document of `rooms` room-like records: about 1 MB per 2600 rooms.
std::string generateDocument(int rooms) {
    JSONNode root(JSON_TYPE_OBJECT);
    // Takes the node by value, so a temporary or moved subtree can be handed over, and stores the
    // name in the child itself, which is where an object's members carry their keys.
    auto member = [](const char* key, JSONNode value) {
        value.key = key;
        return value;
    };
    root.subitems.push_back(member("format_version", JSONNode::makeNumber(1)));
    JSONNode list(JSON_TYPE_ARRAY);
    uint32_t seed = 12345;
    // The fixed seed makes every run build the same text. The shift drops the low bits, which are
    // weak in this kind of generator: with an odd multiplier and increment the lowest bit just
    // alternates, so parity tests would follow a pattern. Results stay below 2^24.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int index = 0; index < rooms; index++) {
        JSONNode room(JSON_TYPE_OBJECT);
        // The quote, tab, newline and backslash make both the emitter and the parser go through
        // their escape handling.
        room.subitems.push_back(member(
            "name", JSONNode::makeString("room \"" + std::to_string(index) + "\"\tlevel\n\\")));
        room.subitems.push_back(member("width", JSONNode::makeNumber(next() % 64)));
        // Dividing a value below 2^24 by 2^20 gives a fraction from 0 to just under 16.
        room.subitems.push_back(member("scale", JSONNode::makeNumber(next() / 1048576.0)));
        room.subitems.push_back(member("lit", JSONNode::makeBoolean(next() % 2 == 0)));
        JSONNode objects(JSON_TYPE_ARRAY);
        for (int object = 0; object < 6; object++) {
            JSONNode entry(JSON_TYPE_OBJECT);
            entry.subitems.push_back(member("type", JSONNode::makeString("enemy_\xC3\xA9")));
            entry.subitems.push_back(member("x", JSONNode::makeNumber((next() % 4000) / 16.0)));
            entry.subitems.push_back(member("y", JSONNode::makeNumber(-(next() % 4000) / 8.0)));
            entry.subitems.push_back(member("tag", JSONNode()));
            objects.subitems.push_back(std::move(entry));
        }
        room.subitems.push_back(member("objects", std::move(objects)));
        list.subitems.push_back(std::move(room));
    }
    root.subitems.push_back(member("rooms", std::move(list)));
    return *JSONEmitter::writeString(root, JSON_EMITTER_FORMAT_SINGLE_LINE);
}

// Builds each size on first use and keeps it, so all benchmarks of one size work on the same text.
// The argument is used directly as the index and must be 0 to 4; 4 gives 10400 rooms.
const std::string& document(int64_t megabytes) {
    static std::string sizes[5];
    if (sizes[megabytes].empty()) {
        sizes[megabytes] = generateDocument(static_cast<int>(2600 * megabytes));
    }
    return sizes[megabytes];
}

void BM_Baseline(benchmark::State& state) {
    const std::string& text = document(state.range(0));
    for (auto _ : state) {
        std::string copy = text;
        benchmark::DoNotOptimize(std::count(copy.begin(), copy.end(), '"'));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// The tree goes out of scope in each pass, so the measured time includes freeing it as well as
// building it.
void BM_Parse(benchmark::State& state) {
    const std::string& text = document(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
        benchmark::DoNotOptimize(root.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// Parses once before the timed loop, so only emission is measured. Throughput counts the emitted
// length, not the input's, because the chosen format changes the output size.
void BM_Emit(benchmark::State& state) {
    const std::string& text = document(state.range(0));
    std::unique_ptr<JSONNode> root = JSONParser::loadString(text);
    auto format = static_cast<JSONEmitterFormat>(state.range(1));
    size_t length = 0;
    for (auto _ : state) {
        std::optional<std::string> out = JSONEmitter::writeString(*root, format);
        length = out->size();
        benchmark::DoNotOptimize(out->data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(length));
}

// With linear cost, the time at 4 is about four times that at 1 and the bytes per second stay
// level.
BENCHMARK(BM_Baseline)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Parse)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emit)
    ->Args({1, JSON_EMITTER_FORMAT_COMPACT})
    ->Args({4, JSON_EMITTER_FORMAT_COMPACT})
    ->Args({1, JSON_EMITTER_FORMAT_MULTI_LINE})
    ->Args({4, JSON_EMITTER_FORMAT_MULTI_LINE})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
