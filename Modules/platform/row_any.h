// The one rule for the columns a vector loop leaves over: a vector row kernel
// handles whole vectors only, and any_row finishes the row with the kernel's
// byte twin (the `_c` form of the same signature).
#ifndef VFRAME_ROW_ANY_H
#define VFRAME_ROW_ANY_H

#include "isa_namespace.h"

namespace vframe_internal {
namespace VFRAME_ISA {

// Runs body(whole) on the first whole = n - n % kStep columns, then
// tail(whole, n) on the rest. Either part may be empty. Static, so that no
// instance is ever a weak symbol (tests/isa_symbols checks it).
template <int kStep, class N, class Body, class Tail>
static inline void any_row(N n, Body&& body, Tail&& tail) {
    static_assert(kStep > 0, "a vector holds at least one column");
    const N whole = n - n % kStep;
    if (whole > 0) body(whole);
    if (whole < n) tail(whole, n);
}

}  // namespace VFRAME_ISA
}  // namespace vframe_internal

#endif  // VFRAME_ROW_ANY_H
