#include "MacVersion.h"

#include <cstdio>

int GetMultiVersion(char* buffer) {
    // The caller supplies at least 8 bytes; the text is always 7 characters.
    return std::snprintf(buffer, 8, "%d,%d,%d,%d", 5, 2, 0, 1);
}
