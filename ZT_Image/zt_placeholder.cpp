// Temporary: entry points that refuse everything until the stand-in lands.
#include "vframe_common.h"
// Returns the same error whatever is passed, valid pointers included, since the parameters are
// unnamed and unread. The destination stays untouched, and the status says nothing about the
// arguments. The three functions below behave alike.
int zt_ippiResize_8u_C1R(const unsigned char*, IppiSize, int, IppiRect, unsigned char*, int, IppiSize, double, double, int) { return ztStsNullPtrErr; }
int zt_ippiResizeCenter_8u_C1R(const unsigned char*, IppiSize, int, IppiRect, unsigned char*, int, IppiSize, double, double, double, double, int) { return ztStsNullPtrErr; }
int zt_ippiRotate_8u_C1R(const unsigned char*, IppiSize, int, IppiRect, unsigned char*, int, IppiRect, double, double, double, int) { return ztStsNullPtrErr; }
int zt_ippiMirror_8u_C1R(const unsigned char*, int, unsigned char*, int, IppiSize, int) { return ztStsNullPtrErr; }
