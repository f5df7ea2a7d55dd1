#pragma once

#include <cstdint>
#include <string>

// What the window should look like: filled with defaults by main, completed by the application
// target before the window exists.
struct GLXShellConfiguration {
    int32_t windowX = 50;
    int32_t windowY = 80;
    int32_t windowWidth = 800;
    int32_t windowHeight = 600;
    std::string windowTitle = "GLXShell";
    // The window's WM_CLASS: the instance name (the program's name) and the class name.
    std::string windowInstance = "glxshell";
    std::string windowClass = "GLXShell";
    bool doubleBuffer = true;
    bool depthBuffer = false;
    int32_t depthBits = 24;
    bool multisample = false;
    int32_t sampleBuffers = 1;
    int32_t samples = 4;
};

// Fills `attributes` (room for 9 integers) with the None-terminated GLX visual attribute list
// for the configuration.
void getGLXAttributes(int attributes[9], const GLXShellConfiguration& configuration);
