#include "libxml_memory.h"

#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include <cstddef>
#include <mutex>

namespace kel {
namespace {

// What was installed before the watch; set once, under the once flag, before any wrapper runs.
xmlFreeFunc gFree = nullptr;
xmlMallocFunc gMalloc = nullptr;
#if LIBXML_VERSION < 21200
xmlMallocFunc gMallocAtomic = nullptr;
#endif
xmlReallocFunc gRealloc = nullptr;
xmlStrdupFunc gStrdup = nullptr;

thread_local bool tFailed = false;

template <typename Block>
Block* Watched(Block* block) {
    if (block == nullptr) tFailed = true;
    return block;
}

void* WatchedMalloc(size_t size) {
    return Watched(gMalloc(size));
}

#if LIBXML_VERSION < 21200
void* WatchedMallocAtomic(size_t size) {
    return Watched(gMallocAtomic(size));
}
#endif

void* WatchedRealloc(void* block, size_t size) {
    return Watched(gRealloc(block, size));
}

char* WatchedStrdup(const char* text) {
    return Watched(gStrdup(text));
}

void Install() {
#if LIBXML_VERSION >= 21200
    // Since 2.12 libxml2 has one allocation function, which its "atomic" one is.
    if (xmlMemGet(&gFree, &gMalloc, &gRealloc, &gStrdup) != 0 || gFree == nullptr ||
        gMalloc == nullptr || gRealloc == nullptr || gStrdup == nullptr) {
        return;  // nothing to wrap: the parse's own report (errNo) is all there is
    }
    (void)xmlMemSetup(gFree, WatchedMalloc, WatchedRealloc, WatchedStrdup);
#else
    if (xmlGcMemGet(&gFree, &gMalloc, &gMallocAtomic, &gRealloc, &gStrdup) != 0 ||
        gFree == nullptr || gMalloc == nullptr || gMallocAtomic == nullptr || gRealloc == nullptr ||
        gStrdup == nullptr) {
        return;  // nothing to wrap: the parse's own report (errNo) is all there is
    }
    (void)xmlGcMemSetup(gFree, WatchedMalloc, WatchedMallocAtomic, WatchedRealloc, WatchedStrdup);
#endif
}

}  // namespace

void StartLibxmlAllocationWatch() {
    static std::once_flag installed;
    std::call_once(installed, Install);
    tFailed = false;
}

bool LibxmlAllocationFailed() {
    return tFailed;
}

}  // namespace kel
