#include "XvfbServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

XvfbServer::~XvfbServer() {
    stop();
}

bool XvfbServer::start(const std::string& geometry, const std::vector<std::string>& options) {
    if (running()) {
        return true;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    std::vector<std::string> command = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                        "0", geometry, "-nolisten", "tcp",
                                        // Without it the server resets whenever its last client
                                        // leaves, and refuses whoever connects meanwhile.
                                        "-noreset"};
    command.insert(command.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return false;
    }
    // The server writes its display number once it accepts connections.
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
    pid_ = child;
    ownerPid_ = getpid();
    display_ = ":" + number;
    return true;
}

void XvfbServer::stop() {
    // Forked children (death tests) share this object but not the server.
    if (pid_ > 0 && getpid() == ownerPid_) {
        kill(pid_, SIGTERM);
        // Collects the child, so no zombie remains.
        waitpid(pid_, nullptr, 0);
    }
    pid_ = 0;
    display_.clear();
}
