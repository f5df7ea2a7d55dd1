#include "XServer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

pid_t serverPid = 0;
pid_t ownerPid = 0;

void stopServer() {
    // Forked children (death tests) inherit this handler but not the server.
    if (serverPid > 0 && getpid() == ownerPid) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
        serverPid = 0;
    }
}

}  // namespace

namespace XServer {

bool start() {
    if (serverPid > 0) {
        return true;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // The server goes with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", "-ardelay", "200", "-arinterval", "40", nullptr);
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return false;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        waitpid(child, nullptr, 0);
        return false;
    }
    serverPid = child;
    ownerPid = getpid();
    atexit(stopServer);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace XServer

namespace XServer {

void pinGLDrivers() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* list) {
            std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            if (path.find("/dri/") != std::string::npos ||
                path.find("libgallium") != std::string::npos) {
                static_cast<std::vector<std::string>*>(list)->push_back(path);
            }
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers) {
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

}  // namespace XServer
