// Asks the allocator to hand free memory back to the system.
#ifndef KEL_PLATFORM_MEMORY_H
#define KEL_PLATFORM_MEMORY_H

#include <malloc.h>

// AddressSanitizer and ThreadSanitizer bring an allocator of their own, which holds the heap;
// glibc's trim would only walk glibc's unused arenas, and under ThreadSanitizer two threads may
// then set them up at once and crash. There is nothing to hand back in such a build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KEL_PLATFORM_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KEL_PLATFORM_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace platform {

inline void PurgeFreeMemory() {
#if defined(KEL_PLATFORM_SANITIZER_ALLOCATOR)
    // The sanitizer's allocator keeps what it holds.
#elif defined(M_PURGE)
    (void)mallopt(M_PURGE, 0);
#elif defined(__GLIBC__)
    // glibc has no purge request; trimming the heaps is the nearest equivalent.
    (void)malloc_trim(0);
#endif
}

}  // namespace platform

#endif  // KEL_PLATFORM_MEMORY_H
