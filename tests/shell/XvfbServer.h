#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A private virtual X server run as a child of the test process: it goes with the process that
// started it, however that ends, and is stopped by its destructor. Tests that each use their own
// never share a keyboard focus or a pointer.
class XvfbServer {
  public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server with one screen of `geometry` ("WIDTHxHEIGHTxDEPTH") and the extra server
    // options; true at once if it runs already, false when it cannot be started.
    bool start(const std::string& geometry, const std::vector<std::string>& options = {});
    bool running() const { return pid_ > 0; }
    // The display name (":N") to connect to.
    const std::string& display() const { return display_; }
    void stop();

  private:
    pid_t pid_ = 0;
    pid_t ownerPid_ = 0;
    std::string display_;
};
