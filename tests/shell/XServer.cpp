#include "XServer.h"

#include "XvfbServer.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace XServer {

bool start() {
    // One server for the whole test process, stopped when the process exits.
    static XvfbServer server;
    if (server.running()) {
        return true;
    }
    if (!server.start("1280x1024x24", {"-ardelay", "200", "-arinterval", "40"})) {
        return false;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    return true;
}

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
