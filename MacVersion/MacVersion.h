// Version query of the library.
#ifndef VFRAME_MACVERSION_H
#define VFRAME_MACVERSION_H

#include "../Modules/transforms/vframe_common.h"

// Writes "5,2,0,1" and a terminating zero into buffer (at least 8 bytes) and
// returns the number of characters written without the zero.
extern "C" VFRAME_API int GetMultiVersion(char* buffer);

#endif  // VFRAME_MACVERSION_H
