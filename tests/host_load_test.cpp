// A host that loads the library itself (dlopen), as a service loads a plug-in, and uses libxml2
// on its own: it may unload the library and go on parsing, load it again, and install its own
// allocator while the library's first call runs. This program does not link the library; each
// test loads it in a child process of its own, so that every load is a first one.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "kel_vibrator_desc.h"

// The library's lines are not wanted here.
extern "C" __attribute__((visibility("default"))) int __android_log_print(int, const char*,
                                                                          const char*, ...) {
    return 1;
}

namespace {

using BatchEntry = int32_t (*)(std::vector<KelVibratorDesc>&, const std::vector<VibratorTypeInfo>&);

struct Library {
    void* handle = nullptr;
    BatchEntry parse = nullptr;
};

Library Load() {
    Library library;
    library.handle = dlopen(KEL_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (library.handle == nullptr) return library;
    void* symbol = dlsym(library.handle, "ParseVibratorDesc");
    std::memcpy(&library.parse, &symbol, sizeof library.parse);
    return library;
}

// The example's two records, read through `parse`.
bool ReadsTheExample(BatchEntry parse) {
    std::vector<VibratorTypeInfo> types(1);
    types[0].mDescPath = EXAMPLES_DIR "/vibrators.xml";
    std::vector<KelVibratorDesc> descs;
    return parse(descs, types) == 0 && descs.size() == 2 && descs[0].mType == "LRA_MAIN";
}

bool Libxml2Parses() {
    static const char kXml[] = "<r><a b=\"c\">text</a></r>";
    xmlDoc* doc = xmlReadMemory(kXml, sizeof kXml - 1, "host.xml", nullptr, 0);
    const bool parsed = doc != nullptr && xmlDocGetRootElement(doc) != nullptr;
    xmlFreeDoc(doc);
    return parsed;
}

// Loaded, called, unloaded, and libxml2 used; twice, so that the second load is of a library
// that was loaded before.
void LoadCallUnloadAndParse() {
    for (int round = 0; round < 2; ++round) {
        const Library library = Load();
        if (library.parse == nullptr) std::_Exit(2);
        if (!ReadsTheExample(library.parse)) std::_Exit(3);
        if (dlclose(library.handle) != 0) std::_Exit(4);
        if (!Libxml2Parses()) std::_Exit(5);
    }
    std::_Exit(0);
}

TEST(HostLoad, Libxml2WorksAfterTheLibraryIsUnloadedAndALoadAgainReads) {
    EXPECT_EXIT(LoadCallUnloadAndParse(), testing::ExitedWithCode(0), "");
}

// The host's own allocator: the C library's, under names of its own.
void* HostMalloc(size_t size) {
    return std::malloc(size);
}
void* HostRealloc(void* block, size_t size) {
    return std::realloc(block, size);
}
void HostFree(void* block) {
    std::free(block);
}
char* HostStrdup(const char* text) {
    return strdup(text);
}

// The host installs its allocator while the library's first call runs on another thread; once
// both are done, libxml2 holds exactly what the host installed.
[[maybe_unused]] void InstallDuringTheFirstCall() {
    const Library library = Load();
    if (library.parse == nullptr) std::_Exit(2);
    bool read = false;
    std::thread first([&] { read = ReadsTheExample(library.parse); });
    (void)xmlMemSetup(HostFree, HostMalloc, HostRealloc, HostStrdup);
    first.join();
    if (!read) std::_Exit(3);
    xmlFreeFunc free = nullptr;
    xmlMallocFunc malloc = nullptr;
    xmlReallocFunc realloc = nullptr;
    xmlStrdupFunc strdup = nullptr;
    (void)xmlMemGet(&free, &malloc, &realloc, &strdup);
    if (free != HostFree || malloc != HostMalloc || realloc != HostRealloc ||
        strdup != HostStrdup) {
        std::_Exit(4);
    }
    if (!ReadsTheExample(library.parse) || !Libxml2Parses()) std::_Exit(5);
    std::_Exit(0);
}

TEST(HostLoad, AnAllocatorThatTheHostInstallsDuringTheFirstCallStays) {
#if LIBXML_VERSION < 21300
    GTEST_SKIP() << "before libxml2 2.13 the library wraps libxml2's allocator at its first call "
                    "(README: libxml2 versions)";
#else
    for (int i = 0; i < 20; ++i) {
        EXPECT_EXIT(InstallDuringTheFirstCall(), testing::ExitedWithCode(0), "") << "run " << i;
    }
#endif
}

}  // namespace
