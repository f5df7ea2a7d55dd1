/*
 * The base stream yields no bytes and reports success for every seek.
 */
#include "audio/PCMAudioStream.h"

size_t PCMAudioStream::read(size_t, void*, bool) {
    return 0;
}

int PCMAudioStream::seek(int64_t, int) {
    return 0;
}
