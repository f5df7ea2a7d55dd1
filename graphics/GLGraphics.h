#pragma once

#include <cstdint>

// The process-wide OpenGL setting: which flavour of OpenGL the game talks to. The game always
// uses 0, desktop OpenGL with the fixed-function pipeline. Two behaviours depend on it: textures
// ask for automatic mipmaps through GL_GENERATE_MIPMAP only at 2 or below, and texture use
// enables and disables GL_TEXTURE_2D except at 4.
namespace GLGraphics {

// Loads the OpenGL entry points (with a warning, and carrying on, when that fails) and stores
// the selector. Called once, right after the OpenGL context is made current.
void init(int32_t apiVersion);
int32_t getOpenGLAPIVersion();

// Keeps the GL driver libraries loaded now in memory until the process ends. Closing the display
// would otherwise unload them, and the blocks they keep for the process's life would then look
// leaked to a leak checker at exit (which may even crash scanning them); a window opened again
// finds them loaded.
void keepDriversLoaded();

}  // namespace GLGraphics
