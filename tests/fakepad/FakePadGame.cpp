// The game with scripted fake gamepads instead of the system's input devices, to try pads as a
// player would on a machine without any (or without access to /dev/input). It takes the game's
// options; its standard input takes one command per line:
//   plug N          plugs in the N-th of the common pads (0 to list them, as "pad N: name")
//   key CODE VALUE  a button event (kernel key code, decimal or 0x hexadecimal; 1 down, 0 up)
//   abs CODE VALUE  an axis event (kernel absolute axis code, raw value)
//   unplug          unplugs the pad
// Each command is answered with one line on standard output.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "FakeGamepadDevices.h"
#include "app/StartUp.h"
#include "shell/ProgramEntry.h"
#include "shell/Target.h"

namespace {

// Never destroyed: the command reader may still wait on its input while the program ends.
FakeDeviceFolder& folder = *new FakeDeviceFolder;
std::shared_ptr<FakeInputDevice>& pad = *new std::shared_ptr<FakeInputDevice>;

// The next line of the standard input, read from its descriptor: a thread waiting in the C
// library's stdin would hold that stream's lock, and the game's flush of every stream on its way
// out (a signal, a closed window) would wait for it for ever.
bool readLine(std::string& line) {
    static std::string pending;
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        char buffer[512];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            line = pending;
            pending.clear();
            return !line.empty();
        }
        pending.append(buffer, static_cast<size_t>(count));
    }
}

void readCommands() {
    const std::vector<RealPad> pads = realPads();
    std::string line;
    while (readLine(line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string code;
        std::string value;
        words >> code >> value;
        if (command == "plug") {
            const size_t index = std::strtoul(code.c_str(), nullptr, 0);
            if (index < pads.size()) {
                pad = folder.plug("event0", pads[index].description);
                std::printf("plugged %s\n", pads[index].description.name.c_str());
            } else {
                for (size_t n = 0; n < pads.size(); n++) {
                    std::printf("pad %zu: %s\n", n, pads[n].description.name.c_str());
                }
            }
        } else if ((command == "key" || command == "abs") && pad != nullptr) {
            pad->send(command == "key" ? EV_KEY : EV_ABS,
                      static_cast<unsigned>(std::strtoul(code.c_str(), nullptr, 0)),
                      static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0)));
            pad->send(EV_SYN, SYN_REPORT, 0);
            std::printf("sent %s %s %s\n", command.c_str(), code.c_str(), value.c_str());
        } else if (command == "unplug" && pad != nullptr) {
            folder.unplug("event0");
            pad.reset();
            std::printf("unplugged\n");
        } else {
            std::printf("unknown command: %s\n", line.c_str());
        }
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Target::gamepadDeviceAccess = &folder;
    std::thread(readCommands).detach();
    return ProgramEntry::run(argc, argv, StartUp::gameStartUp());
}
