// Breaks the rule on purpose, so that the symbol check is seen to catch each
// kind of vague linkage. Compiled with -mavx2, never linked into anything.
#include <immintrin.h>

__attribute__((noinline)) inline int probe_inline(int x) { return x * 3; }

template <class T>
__attribute__((noinline)) T probe_template(T x) {
    return x + 1;
}

inline int& probe_counter() {
    static int counter = 0;
    return counter;
}

int probe_use(int x) { return probe_inline(x) + probe_template(x) + ++probe_counter(); }
