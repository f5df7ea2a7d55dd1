#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where the player was during a run: every few steps its room, position and facing. The ghost of
// a best run is drawn from it (it never touches the game, so it survives changes to the game
// that would make the run's recording play differently). Kept as "ID.trace" beside a best run's
// recording, in little-endian binary: "DMTR", version 1 (16 bits), the room names (16-bit count,
// each a 16-bit length and its bytes), the samples (32-bit count, each: step 32 bits, room index
// 16 bits, facing 8 bits, a zero byte, x and y as 32-bit floats). Outside data when read back.
class RunTrace {
  public:
    // The most a trace file may hold (some ten hours of play); a larger one is refused unread.
    static constexpr size_t MAX_SIZE = size_t{32} << 20;
    // A sample is taken every this many steps.
    static constexpr uint32_t STEPS_PER_SAMPLE = 4;

    struct Sample {
        uint32_t step = 0;
        uint16_t room = 0;
        uint8_t facing = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    // Adds a sample when `step` is due for one (only appends to its lists).
    void add(uint32_t step, const std::string& room, int32_t facing, float x, float y);

    std::vector<uint8_t> toBytes() const;
    static std::optional<RunTrace> fromBytes(const std::vector<uint8_t>& bytes);

    // Where the run was at `step` in `room`: between the samples around it; nothing when it was
    // elsewhere or the trace does not reach that step.
    struct Place {
        float x;
        float y;
        uint8_t facing;
    };
    std::optional<Place> placeAt(uint32_t step, const std::string& room) const;

    const std::vector<std::string>& rooms() const { return rooms_; }
    const std::vector<Sample>& samples() const { return samples_; }

  private:
    std::vector<std::string> rooms_;
    std::vector<Sample> samples_;
};
