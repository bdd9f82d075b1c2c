// Allocation-failure sweep: the 1st, 2nd, 3rd ... allocation of a reading fails in turn, through
// C++'s operator new and through the allocator that libxml2 is given here, until a reading no
// longer reaches the failure. Once with that one allocation failing, once with every allocation
// failing from it on, as when memory is really gone. Each reading must end either exactly as
// without a failure, or in -12 with the caller's vector as it was and the one out-of-memory line;
// and must leave nothing allocated behind (AddressSanitizer's leak check in CI as well).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"
#include "platform/log_text.h"
#include "support/records.h"

namespace {

// Single-threaded: the library starts no threads, and neither does this program.
struct Injection {
    bool armed = false;
    bool atomicOnly = false;  // only allocations through the "atomic" allocator count and fail
    bool persistent = false;  // every allocation from failAt on fails, not only that one
    long failAt = 0;          // 1-based; 0 fails nothing
    long count = 0;           // allocations while armed
    long countedByNew = 0;    // those of them made through operator new
    bool reached = false;
    long live = 0;         // blocks handed out and not freed, armed or not
    long atomicCalls = 0;  // calls of the "atomic" allocator while armed
};
Injection gInjection;

bool ShouldFail(bool atomic = false) {
    if (!gInjection.armed) return false;
    if (atomic) ++gInjection.atomicCalls;
    if (gInjection.atomicOnly && !atomic) return false;
    ++gInjection.count;
    const bool fail = gInjection.failAt != 0 &&
                      (gInjection.count == gInjection.failAt ||
                       (gInjection.persistent && gInjection.count > gInjection.failAt));
    if (fail) gInjection.reached = true;
    return fail;
}

void* AllocateBlock(size_t size, bool atomic) {
    if (ShouldFail(atomic)) return nullptr;
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) ++gInjection.live;
    return block;
}

void* Allocate(size_t size) {
    return AllocateBlock(size, false);
}

// libxml2 before 2.12 takes an allocator of its own for blocks without pointers ("atomic"), which
// a host may give it apart from the others.
[[maybe_unused]] void* AllocateAtomic(size_t size) {
    return AllocateBlock(size, true);
}

// Out of line, so that the compiler does not take operator delete's free() for a mismatch.
__attribute__((noinline)) void Release(void* block) {
    if (block == nullptr) return;
    --gInjection.live;
    std::free(block);
}

void* XmlRealloc(void* block, size_t size) {
    if (block == nullptr) return Allocate(size);
    if (ShouldFail()) return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

char* XmlStrdup(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(Allocate(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

// The host's allocator, as this program installs it.
bool InstallHostAllocator() {
#if LIBXML_VERSION < 21200
    return xmlGcMemSetup(Release, Allocate, AllocateAtomic, XmlRealloc, XmlStrdup) == 0;
#else
    return xmlMemSetup(Release, Allocate, XmlRealloc, XmlStrdup) == 0;
#endif
}

// libxml2 must take the allocator before it allocates anything.
const bool gXmlAllocatorSet = InstallHostAllocator();

// libxml2's messages about running out of memory would fill the test's output.
void DropXmlMessage(void*, const char*, ...) {}

// The code of the last error that libxml2 raised on a parser context, while noted.
int gLastContextError = 0;
#if LIBXML_VERSION < 21300
void NoteContextError(void*, xmlErrorPtr error) {
    if (error != nullptr && error->ctxt != nullptr) gLastContextError = error->code;
}
#endif

std::vector<std::string>* gLines = nullptr;
// Memory comes back once the library has said that it ran out.
bool gRecoverOnOutOfMemoryLine = false;

}  // namespace

void* operator new(size_t size) {
    if (gInjection.armed) ++gInjection.countedByNew;
    void* block = Allocate(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept {
    Release(block);
}

void operator delete(void* block, size_t) noexcept {
    Release(block);
}

// The library's lines, kept without any failure of their own.
extern "C" __attribute__((visibility("default"), format(printf, 3, 4))) int __android_log_print(
        int, const char*, const char* fmt, ...) {
    const bool armed = gInjection.armed;
    gInjection.armed = false;
    va_list args;
    va_start(args, fmt);
    std::string line = platform::FormatLogText(fmt, args);
    va_end(args);
    if (gRecoverOnOutOfMemoryLine && line.find(" out of memory:") != std::string::npos) {
        gInjection.failAt = 0;
    }
    if (gLines != nullptr) gLines->push_back(std::move(line));
    gInjection.armed = armed;
    return 1;
}

namespace kel_test {
namespace {

KelVibratorDesc CallersRecord() {
    KelVibratorDesc desc;
    desc.mType = "caller";
    desc.mLraParas = {{"F0", 170.0f}};
    desc.mAWaveDesc.mWaveParas[1] = {{0.5f, -0.5f}};
    return desc;
}

struct Reading {
    int32_t status = 0;
    std::vector<KelVibratorDesc> descs;  // behind the caller's record, which must stay first
    bool callersRecordKept = false;
    std::vector<std::string> lines;
    bool reached = false;
    long allocations = 0;
    long allocationsByNew = 0;
    long atomicCalls = 0;  // of the "atomic" allocator
    int lastContextError = 0;
    long leftBehind = 0;  // blocks still allocated once the records are gone
};

Reading Read(const std::string& path, long failAt, bool persistent) {
    Reading reading;
    const long liveBefore = gInjection.live;
    {
        std::vector<KelVibratorDesc> descs{CallersRecord()};
        std::vector<std::string> lines;
        lines.reserve(256);
        gLines = &lines;
        gInjection.count = 0;
        gInjection.countedByNew = 0;
        gInjection.atomicCalls = 0;
        gLastContextError = 0;
        gInjection.reached = false;
        gInjection.failAt = failAt;
        gInjection.persistent = persistent;
        gInjection.armed = true;
        reading.status = ParseSingleVibratorDesc(descs, path.c_str());
        gInjection.armed = false;
        gLines = nullptr;
        reading.reached = gInjection.reached;
        reading.allocations = gInjection.count;
        reading.allocationsByNew = gInjection.countedByNew;
        reading.atomicCalls = gInjection.atomicCalls;
        reading.lastContextError = gLastContextError;
        reading.callersRecordKept = !descs.empty() && SameRecord(descs[0], CallersRecord());
        if (!descs.empty()) descs.erase(descs.begin());
        // The copies below are this program's, not the library's: they do not count.
        const long liveWithResults = gInjection.live;
        reading.descs = descs;
        reading.lines = lines;
        gInjection.live = liveWithResults;
    }
    // libxml2 keeps the thread's last error, and its message, until the next one.
    xmlResetLastError();
    reading.leftBehind = gInjection.live - liveBefore;
    return reading;
}

bool SameRecords(const std::vector<KelVibratorDesc>& a, const std::vector<KelVibratorDesc>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameRecord(a[i], b[i])) return false;
    }
    return true;
}

// What a reading whose allocation failed may end in, besides -12 and its reading without a failure.
enum class AlsoAllowed {
    kNothing,
    // -2 and the lines of a file that yields no document, with nothing appended, where the last
    // error that libxml2 raised on the parse is another than running out of memory: libxml2 2.9
    // overwrites its report of a failure with the errors that follow, and no watch sees it.
    kNoDocument,
};

void Sweep(const std::string& path, size_t expectedRecords,
           AlsoAllowed alsoAllowed = AlsoAllowed::kNothing) {
    ASSERT_TRUE(gXmlAllocatorSet);
    xmlSetGenericErrorFunc(nullptr, DropXmlMessage);
    // libxml2's process-wide set-up is done once, outside any sweep.
    xmlInitParser();
    Reading clean = Read(path, 0, false);
    ASSERT_EQ(clean.status, 0);
    ASSERT_EQ(clean.descs.size(), expectedRecords);
    ASSERT_TRUE(clean.callersRecordKept);
    ASSERT_EQ(clean.leftBehind, 0);
    // libxml2 seeds its hash tables afresh for each parse and enlarges one whose chains happen to
    // grow long, so a reading now and then makes an allocation more than another. The sweep ends at
    // the first n that a reading does not reach: it must get past the fewest of several readings.
    long fewest = clean.allocations;
    for (int i = 0; i < 8; ++i) fewest = std::min(fewest, Read(path, 0, false).allocations);
    const std::string outOfMemory = "ParseSingleVibratorDesc out of memory:" + path;
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "every allocation failing from the n-th on"
                                : "the n-th allocation failing");
        long outOfMemoryReadings = 0;
        long noDocumentReadings = 0;
        long failAt = 1;
        for (;; ++failAt) {
            Reading reading = Read(path, failAt, persistent);
            SCOPED_TRACE("n = " + std::to_string(failAt));
            ASSERT_TRUE(reading.callersRecordKept);
            ASSERT_EQ(reading.leftBehind, 0);
            if (reading.status == -12) {
                ++outOfMemoryReadings;
                ASSERT_TRUE(reading.reached);
                ASSERT_TRUE(reading.descs.empty()) << reading.descs.size() << " records appended";
                ASSERT_FALSE(reading.lines.empty());
                ASSERT_EQ(reading.lines.back(), outOfMemory);
                for (size_t i = 0; i + 1 < reading.lines.size(); ++i) {
                    ASSERT_NE(reading.lines[i], outOfMemory);
                }
            } else if (alsoAllowed == AlsoAllowed::kNoDocument && reading.status == -2) {
                ++noDocumentReadings;
                ASSERT_TRUE(reading.reached);
                ASSERT_NE(reading.lastContextError, XML_ERR_NO_MEMORY);
                ASSERT_TRUE(reading.descs.empty()) << reading.descs.size() << " records appended";
                ASSERT_EQ(reading.lines, (std::vector<std::string>{
                                                 "ParseSingleVibratorDesc parse:" + path,
                                                 "ParseSingleVibratorDesc xml file open failed!"}));
            } else {
                ASSERT_EQ(reading.status, clean.status);
                ASSERT_TRUE(SameRecords(reading.descs, clean.descs));
                ASSERT_EQ(reading.lines, clean.lines);
            }
            if (!reading.reached) break;
        }
        // The sweep went past every allocation of a reading, and a failure did show.
        EXPECT_GT(failAt, fewest);
        EXPECT_GT(outOfMemoryReadings, 0);
        std::printf(
                "%s: %ld allocations swept (%ld through operator new), %ld readings out of "
                "memory, %ld without a document\n",
                path.c_str(), failAt - 1, clean.allocationsByNew, outOfMemoryReadings,
                noDocumentReadings);
    }
}

TEST(OutOfMemory, EveryAllocationOfTheExampleFailsInTurn) {
    Sweep(EXAMPLES_DIR "/vibrators.xml", 2);
}

TEST(OutOfMemory, EveryAllocationOfAFileWithEntitiesAndEverySectionFailsInTurn) {
    Sweep(KEL_TEST_DATA_DIR "/entities_and_sections.xml", 2);
}

// The host installs its own allocator after the library's first call, replacing the watch where
// there is one (before libxml2 2.13). From 2.13 on libxml2 reports every failure itself, and each
// reads -12 as ever; before, a failure that libxml2 reports and then overwrites reads as a file
// without a document.
TEST(OutOfMemory, AfterTheHostReplacesTheWatchWithItsOwnAllocator) {
    ASSERT_TRUE(gXmlAllocatorSet);
    const std::string path = EXAMPLES_DIR "/vibrators.xml";
    ASSERT_EQ(Read(path, 0, false).status, 0);  // the library's first call, if none came before
    xmlFreeFunc free = nullptr;
    xmlMallocFunc malloc = nullptr;
    xmlReallocFunc realloc = nullptr;
    xmlStrdupFunc strdup = nullptr;
#if LIBXML_VERSION < 21200
    xmlMallocFunc mallocAtomic = nullptr;
    ASSERT_EQ(xmlGcMemGet(&free, &malloc, &mallocAtomic, &realloc, &strdup), 0);
#else
    ASSERT_EQ(xmlMemGet(&free, &malloc, &realloc, &strdup), 0);
#endif
    ASSERT_TRUE(InstallHostAllocator());
#if LIBXML_VERSION >= 21300
    Sweep(path, 2);
#else
    xmlSetStructuredErrorFunc(nullptr, NoteContextError);
    Sweep(path, 2, AlsoAllowed::kNoDocument);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
#endif
    // What there was before, the watch included, for the tests after this one.
#if LIBXML_VERSION < 21200
    ASSERT_EQ(xmlGcMemSetup(free, malloc, mallocAtomic, realloc, strdup), 0);
#else
    ASSERT_EQ(xmlMemSetup(free, malloc, realloc, strdup), 0);
#endif
}

// Before libxml2 2.12 a host may give libxml2 an "atomic" allocator apart from the others: it is
// the one called for blocks without pointers, and its failure reads -12 as any other's.
TEST(OutOfMemory, TheHostsAtomicAllocatorIsCalledAndItsFailureReadsMinusTwelve) {
#if LIBXML_VERSION >= 21200
    GTEST_SKIP() << "since 2.12 libxml2 has one allocation function";
#else
    ASSERT_TRUE(gXmlAllocatorSet);
    xmlSetGenericErrorFunc(nullptr, DropXmlMessage);
    const std::string path = EXAMPLES_DIR "/vibrators.xml";
    gInjection.atomicOnly = true;
    const Reading clean = Read(path, 0, false);
    ASSERT_EQ(clean.status, 0);
    EXPECT_GT(clean.atomicCalls, 0);
    long failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE("the n-th atomic allocation failing, n = " + std::to_string(failAt));
        const Reading reading = Read(path, failAt, false);
        if (!reading.reached) break;
        EXPECT_EQ(reading.status, -12);
        EXPECT_TRUE(reading.callersRecordKept);
        EXPECT_TRUE(reading.descs.empty());
        EXPECT_EQ(reading.leftBehind, 0);
    }
    gInjection.atomicOnly = false;
    EXPECT_EQ(failAt - 1, clean.atomicCalls);
#endif
}

// The batch entry reads the file after one that ran out of memory: memory runs out halfway
// through the first file and comes back with its out-of-memory line.
TEST(OutOfMemory, TheBatchGoesOnWithTheNextFile) {
    ASSERT_TRUE(gXmlAllocatorSet);
    xmlSetGenericErrorFunc(nullptr, DropXmlMessage);
    xmlInitParser();
    const std::string first = EXAMPLES_DIR "/vibrators.xml";
    const std::string second = KEL_TEST_DATA_DIR "/every_section.xml";
    Reading firstAlone = Read(first, 0, false);
    Reading secondAlone = Read(second, 0, false);
    std::vector<VibratorTypeInfo> types(2);
    types[0].mDescPath = first;
    types[1].mDescPath = second;
    std::vector<KelVibratorDesc> descs;
    std::vector<std::string> lines;
    gLines = &lines;
    gRecoverOnOutOfMemoryLine = true;
    gInjection.count = 0;
    gInjection.failAt = firstAlone.allocations / 2;
    gInjection.persistent = true;
    gInjection.armed = true;
    const int32_t status = ParseVibratorDesc(descs, types);
    gInjection.armed = false;
    gRecoverOnOutOfMemoryLine = false;
    gLines = nullptr;

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(SameRecords(descs, secondAlone.descs));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ParseVibratorDesc,vibratorTypes size:2\n");
    const auto progress =
            std::find(lines.begin(), lines.end(), "ParseSingleVibratorDesc parse:" + second);
    ASSERT_NE(progress, lines.end());
    EXPECT_EQ(*(progress - 1), "ParseSingleVibratorDesc out of memory:" + first);
    EXPECT_EQ(std::vector<std::string>(progress, lines.end()), secondAlone.lines);
}

}  // namespace
}  // namespace kel_test
