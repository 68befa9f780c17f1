/*
 * Wraps glibc's malloc_trim, with a padding of 0 to keep as little as possible at the heap's top.
 */
#include "base/HeapTrim.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vesk {

void trimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace vesk
