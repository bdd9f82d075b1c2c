// Asks the allocator to hand free memory back to the system.
#ifndef KEL_PLATFORM_MEMORY_H
#define KEL_PLATFORM_MEMORY_H

#include <malloc.h>

namespace platform {

inline void PurgeFreeMemory() {
#if defined(M_PURGE)
    (void)mallopt(M_PURGE, 0);
#elif defined(__GLIBC__)
    // glibc has no purge request; trimming the heaps is the nearest equivalent.
    (void)malloc_trim(0);
#endif
}

}  // namespace platform

#endif  // KEL_PLATFORM_MEMORY_H
