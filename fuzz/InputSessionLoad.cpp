// Loads arbitrary bytes as an input session and, when they load, plays every record back into a
// controller that knows the game's actions.
#include <cstddef>
#include <cstdint>

#include "input/InputPlayback.h"
#include "input/InputSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t error = -1;
    std::unique_ptr<InputSession> session = InputSession::loadData(data, size, &error);
    if (!session) {
        return 0;
    }
    InputController controller(nullptr,
                               {"left", "right", "down", "up", "attack", "special", "pause"});
    InputPlayback playback(&controller, session.get());
    for (int step = 0; step < 10000 && !playback.isComplete(); step++) {
        playback.step();
    }
    return 0;
}
