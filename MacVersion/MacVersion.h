// Version query of the library.
#ifndef VFRAME_MACVERSION_H
#define VFRAME_MACVERSION_H

#include "../Modules/transforms/vframe_common.h"

// Writes the library's version, "5,2,0,1" ("%d,%d,%d,%d" of the four numbers
// of the project version), and a terminating zero into buffer, which holds at
// least 8 bytes; returns the number of characters without the zero, 7. Any
// thread, any time.
extern "C" VFRAME_API int GetMultiVersion(char* buffer);

#endif  // VFRAME_MACVERSION_H
