#include "MacVersion.h"

#include <cstdio>

int GetMultiVersion(char* buffer) {
    // The numbers are the project's version (top CMakeLists.txt), which the
    // build keeps to seven characters: the caller supplies at least 8 bytes.
    return std::snprintf(buffer, 8, "%d,%d,%d,%d", VFRAME_VERSION_MAJOR, VFRAME_VERSION_MINOR,
                         VFRAME_VERSION_PATCH, VFRAME_VERSION_TWEAK);
}
