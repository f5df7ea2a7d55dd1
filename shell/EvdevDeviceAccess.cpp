/*
 * Lists, opens and reads the kernel's input event devices. Opening a path pairs the device
 * descriptor with an eventfd, and the handle owns both until it is destroyed. A reader waits on
 * the two together, so stop(), called from another thread, can end a wait that has no timeout.
 * That reader must have returned before the handle is destroyed, because the destructor closes
 * both descriptors.
 */
#include "shell/EvdevDeviceAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// An evdev node opened read-only, with an eventfd that wakes a blocked read when the driver
// stops the device.
class EvdevDeviceHandle : public GamepadDeviceHandle {
  public:
    EvdevDeviceHandle(int fd, int wakeFd) : fd_(fd), wakeFd_(wakeFd) {}
    ~EvdevDeviceHandle() override {
        close(fd_);
        close(wakeFd_);
    }
    EvdevDeviceHandle(const EvdevDeviceHandle&) = delete;
    EvdevDeviceHandle& operator=(const EvdevDeviceHandle&) = delete;

    bool queryBits(unsigned eventType, std::span<uint8_t> bits) override {
        // Cleared first, since the kernel may fill fewer bytes than the buffer holds.
        std::fill(bits.begin(), bits.end(), 0);
        return ioctl(fd_, EVIOCGBIT(eventType, bits.size()), bits.data()) >= 0;
    }

    std::string queryName() override {
        char name[128] = {};
        int length = ioctl(fd_, EVIOCGNAME(sizeof(name)), name);
        if (length <= 0) {
            return std::string();
        }
        // A name that fills the buffer may lack its terminating zero, so the search for the end is
        // bounded.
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
            // Tested before the device, so a stop wins over events still queued. The eventfd is
            // never read, so it stays readable and later calls return stopped too.
            if (fds[1].revents != 0) {
                return ReadResult::stopped;
            }
            ssize_t count = read(fd_, &event, sizeof(event));
            if (count == static_cast<ssize_t>(sizeof(event))) {
                return ReadResult::event;
            }
            // An interrupted read or one that finds no data goes back to waiting. Other errors,
            // such as an unplugged device, and short reads end the stream.
            if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return ReadResult::ended;
        }
    }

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
        return std::nullopt;
    }
    // Holds bare names, including "." and "..", not full paths.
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
    // Non-blocking, so that a read finding nothing returns to the poll, where a stop is noticed.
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
