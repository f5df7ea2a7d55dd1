/*
 * Reads gamepads through the kernel's evdev nodes and asks sysfs about nodes it cannot open.
 * Opening a node pairs it with an eventfd in one handle; a reader thread then blocks in readEvent
 * on both until an event arrives, the device goes away or another thread calls stop. The handle
 * owns both descriptors, so it must outlive any thread still reading from it.
 */
#include "shell/EvdevDeviceAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An evdev node opened read-only, with an eventfd that wakes a blocked read when the driver
// stops the device.
class EvdevDeviceHandle : public GamepadDeviceHandle {
  public:
    // Takes ownership of both descriptors; the destructor closes them, which is why copying is
    // deleted below.
    EvdevDeviceHandle(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
    ~EvdevDeviceHandle() override {
        close(fd_);
        close(wakeFd_);
    }
    EvdevDeviceHandle(const EvdevDeviceHandle&) = delete;
    EvdevDeviceHandle& operator=(const EvdevDeviceHandle&) = delete;

    // Event type 0 asks for the set of supported event types, another type for its codes. The
    // kernel may fill fewer bytes than offered, so the buffer is cleared first and the rest reads
    // as unsupported.
    bool queryBits(unsigned eventType, std::span<uint8_t> bits) override {
        std::fill(bits.begin(), bits.end(), 0);
        return ioctl(fd_, EVIOCGBIT(eventType, bits.size()), bits.data()) >= 0;
    }

    std::string queryName() override {
        char name[128] = {};
        int length = ioctl(fd_, EVIOCGNAME(sizeof(name)), name);
        if (length <= 0) {
            return std::string();
        }
        // A name that fills the buffer may come back without a terminator, so the search for its
        // end is bounded.
        return std::string(name, strnlen(name, sizeof(name)));
    }

    bool queryID(input_id& id) override { return ioctl(fd_, EVIOCGID, &id) >= 0; }

    bool queryAbsInfo(unsigned axisCode, input_absinfo& info) override {
        return ioctl(fd_, EVIOCGABS(axisCode), &info) >= 0;
    }

    ReadResult readEvent(input_event& event) override {
        for (;;) {
            pollfd fds[2] = {{fd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return ReadResult::ended;
            }
            // Checked before the device, so a stop wins over events still waiting to be read.
            if (fds[1].revents != 0) {
                return ReadResult::stopped;
            }
            ssize_t count = read(fd_, &event, sizeof(event));
            if (count == static_cast<ssize_t>(sizeof(event))) {
                return ReadResult::event;
            }
            // The node is non-blocking, so a wake-up with nothing to read gives EAGAIN and goes
            // back to poll instead of blocking where stop could not reach it.
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return ReadResult::ended;
        }
    }

    // The eventfd is never read back, so it stays readable: a stop made before readEvent is
    // entered still takes effect, and later reads end the same way.
    void stop() override {
        uint64_t one = 1;
        ssize_t written = write(wakeFd_, &one, sizeof(one));
        (void)written;
    }

  private:
    int fd_;
    int wakeFd_;
};

}  // namespace

std::string EvdevDeviceAccess::folder() const {
    return "/dev/input";
}

std::optional<std::vector<std::string>> EvdevDeviceAccess::listEntries() {
    DIR* directory = opendir(folder().c_str());
    if (directory == nullptr) {
        // Nothing means the folder could not be opened; an empty folder still lists "." and "..".
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(directory)) {
        names.emplace_back(entry->d_name);
    }
    closedir(directory);
    return names;
}

std::optional<time_t> EvdevDeviceAccess::modificationTime(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_mtime;
}

std::unique_ptr<GamepadDeviceHandle> EvdevDeviceAccess::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    int wakeFd = eventfd(0, EFD_CLOEXEC);
    if (wakeFd < 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<EvdevDeviceHandle>(fd, wakeFd);
}

namespace {

// The first line of a small text file, or nothing.
std::optional<std::string> firstLine(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    char line[512];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) {
        return std::nullopt;
    }
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// Whether the key capability bitmap (hexadecimal words, the highest first, separated by spaces)
// has the bit of `code`.
bool hasKeyBit(const std::string& bitmap, unsigned code) {
    std::vector<unsigned long> words;
    size_t start = 0;
    while (start < bitmap.size()) {
        size_t end = bitmap.find(' ', start);
        if (end == std::string::npos) {
            end = bitmap.size();
        }
        words.push_back(std::strtoul(bitmap.substr(start, end - start).c_str(), nullptr, 16));
        start = end + 1;
    }
    const unsigned bitsPerWord = sizeof(unsigned long) * 8;
    // With 64-bit words, code 0x130 (304) is bit 48 of word 4, the fifth from the end. The kernel
    // leaves out leading zero words, so a word the text lacks means a clear bit.
    const size_t word = code / bitsPerWord;
    if (word >= words.size()) {
        return false;
    }
    // The last word holds the lowest codes.
    return (words[words.size() - 1 - word] >> (code % bitsPerWord)) & 1u;
}

}  // namespace

std::optional<GamepadDeviceAccess::Description> EvdevDeviceAccess::describeUnopened(
    const std::string& path) {
    const std::string entry = path.substr(path.rfind('/') + 1);
    const std::string device = "/sys/class/input/" + entry + "/device/";
    std::optional<std::string> keys = firstLine(device + "capabilities/key");
    if (!keys) {
        return std::nullopt;
    }
    Description description;
    description.name = firstLine(device + "name").value_or("");
    // BTN_JOYSTICK (0x120) and BTN_GAMEPAD (0x130), the first codes of each range.
    description.gamepad = hasKeyBit(*keys, 0x120) || hasKeyBit(*keys, 0x130);
    struct stat status;
    if (stat(path.c_str(), &status) == 0) {
        // An unknown group leaves the field empty, and the notice in Gamepad.cpp then omits its
        // advice about groups.
        if (const group* owner = getgrgid(status.st_gid)) {
            description.group = owner->gr_name;
        }
    }
    return description;
}
