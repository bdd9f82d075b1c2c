#include "libxml_memory.h"

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace kel {
namespace {

#if LIBXML_VERSION < 21300

// What was installed before the watch. Stored before the wrappers are handed to libxml2; a thread
// that reaches a wrapper without an ordering of its own (it read libxml2's pointer as another
// thread stored it) waits until the store shows.
// libxml2's xmlMallocFunc, without the attributes that a template argument cannot keep.
using MallocFunction = void* (*)(size_t);
std::atomic<MallocFunction> gMalloc{nullptr};
#if LIBXML_VERSION < 21200
std::atomic<MallocFunction> gMallocAtomic{nullptr};
#endif
std::atomic<xmlReallocFunc> gRealloc{nullptr};
std::atomic<xmlStrdupFunc> gStrdup{nullptr};

thread_local bool tFailed = false;

template <typename Function>
Function Installed(const std::atomic<Function>& function) {
    Function installed;
    while ((installed = function.load(std::memory_order_acquire)) == nullptr) {
    }
    return installed;
}

template <typename Block>
Block* Watched(Block* block) {
    if (block == nullptr) tFailed = true;
    return block;
}

void* WatchedMalloc(size_t size) {
    return Watched(Installed(gMalloc)(size));
}

#if LIBXML_VERSION < 21200
void* WatchedMallocAtomic(size_t size) {
    return Watched(Installed(gMallocAtomic)(size));
}
#endif

void* WatchedRealloc(void* block, size_t size) {
    return Watched(Installed(gRealloc)(block, size));
}

char* WatchedStrdup(const char* text) {
    return Watched(Installed(gStrdup)(text));
}

void Install() {
    xmlFreeFunc free = nullptr;
    xmlMallocFunc malloc = nullptr;
    xmlReallocFunc realloc = nullptr;
    xmlStrdupFunc strdup = nullptr;
#if LIBXML_VERSION >= 21200
    // Since 2.12 libxml2 has one allocation function, which its "atomic" one is.
    if (xmlMemGet(&free, &malloc, &realloc, &strdup) != 0) return;
#else
    xmlMallocFunc mallocAtomic = nullptr;
    if (xmlGcMemGet(&free, &malloc, &mallocAtomic, &realloc, &strdup) != 0) return;
#endif
    // Nothing to wrap, or the watch of a copy of this library that was loaded before: the
    // parse's own report (errNo) is all there is, or what that watch sees.
    if (free == nullptr || malloc == nullptr || realloc == nullptr || strdup == nullptr ||
        malloc == WatchedMalloc) {
        return;
    }
    gMalloc.store(malloc, std::memory_order_release);
    gRealloc.store(realloc, std::memory_order_release);
    gStrdup.store(strdup, std::memory_order_release);
#if LIBXML_VERSION >= 21200
    (void)xmlMemSetup(free, WatchedMalloc, WatchedRealloc, WatchedStrdup);
#else
    if (mallocAtomic == nullptr) return;
    gMallocAtomic.store(mallocAtomic, std::memory_order_release);
    (void)xmlGcMemSetup(free, WatchedMalloc, WatchedMallocAtomic, WatchedRealloc, WatchedStrdup);
#endif
}

#endif  // LIBXML_VERSION < 21300

}  // namespace

void PrepareLibxml() {
    static std::mutex lock;
    {
        const std::lock_guard<std::mutex> hold(lock);
#if LIBXML_VERSION < 21300
        static bool installed = false;
        if (!installed) Install();
        installed = true;
#endif
        xmlInitParser();
    }
#if LIBXML_VERSION < 21300
    tFailed = false;
#endif
}

bool LibxmlAllocationFailed() {
#if LIBXML_VERSION < 21300
    return tFailed;
#else
    return false;
#endif
}

}  // namespace kel
