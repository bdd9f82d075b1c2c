// Threads that each read their own files into their own vectors get exactly the serial records,
// whatever else in the process uses libxml2 at the same time.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlversion.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"
#include "support/next_definition.h"
#include "support/records.h"

#if LIBXML_VERSION < 21300
namespace kel_test {
namespace {

// The library's one-time set-up of libxml2's allocator made slow: the process's first change of
// libxml2's allocation functions waits 100 ms before it is made. Threads whose first calls come
// together then meet the set-up half done unless the library's lock holds them back, and
// ThreadSanitizer, against a libxml2 built with it, reports their reads of libxml2's allocation
// functions; without the wait they would mostly come after it.
void DelayTheFirstChange() {
    static std::atomic<bool> changed{false};
    if (!changed.exchange(true)) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace
}  // namespace kel_test

// The library's calls (and the tests') come here first.
extern "C" __attribute__((visibility("default"))) int xmlMemSetup(xmlFreeFunc freeFunction,
                                                                  xmlMallocFunc mallocFunction,
                                                                  xmlReallocFunc reallocFunction,
                                                                  xmlStrdupFunc strdupFunction) {
    using Setup = int (*)(xmlFreeFunc, xmlMallocFunc, xmlReallocFunc, xmlStrdupFunc);
    static const auto next = kel_test::NextDefinition<Setup>("xmlMemSetup");
    kel_test::DelayTheFirstChange();
    return next(freeFunction, mallocFunction, reallocFunction, strdupFunction);
}

extern "C" __attribute__((visibility("default"))) int xmlGcMemSetup(
        xmlFreeFunc freeFunction, xmlMallocFunc mallocFunction, xmlMallocFunc mallocAtomicFunction,
        xmlReallocFunc reallocFunction, xmlStrdupFunc strdupFunction) {
    using Setup = int (*)(xmlFreeFunc, xmlMallocFunc, xmlMallocFunc, xmlReallocFunc, xmlStrdupFunc);
    static const auto next = kel_test::NextDefinition<Setup>("xmlGcMemSetup");
    kel_test::DelayTheFirstChange();
    return next(freeFunction, mallocFunction, mallocAtomicFunction, reallocFunction,
                strdupFunction);
}
#endif  // LIBXML_VERSION < 21300

namespace kel_test {
namespace {

// Distinct files that take every path of the reader, entity expansion and the C library's
// number forms included.
std::string FileOfThread(int thread) {
    const std::string n = std::to_string(thread);
    std::string waves;
    for (int w = 0; w < 4 + thread; ++w) {
        waves += "<w" + std::string(w % 3 == 0 ? " LENGTH=\"2.5\"" : "") + ">" + n + ".25, -0." +
                 std::to_string(w) + "1, 1e-" + std::to_string(w % 5) + ", 0x1p" + n +
                 ", &list;</w>";
    }
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE v [<!ENTITY list \"7," + n +
           ",8\"><!ENTITY name \"vib" + n + "\">]>\n<vibrators>\n<v TYPE=\"&name;\" LED_DEV=\"led" +
           n + "\" SAMPLE_RATE=\"" + std::to_string(24000 + thread) +
           "\" PLATFORM=\"p\" GG_ON_HAPTIC_ENABLE=\"true\">" + "<LRA><F0>17" + n +
           "</F0><Q>&list;</Q></LRA><BOUNDARY><B>" + n + ",inf,nan</B><B>&list;</B></BOUNDARY>" +
           "<AWAVE><AWaveFreq>150,17" + n + "</AWaveFreq><Fs48>" + waves +
           "</Fs48><MiniStrength><w>1</w></MiniStrength></AWAVE></v>\n" + "<v TYPE=\"second" + n +
           "\"/>\n</vibrators>\n";
}

// Another user of libxml2 in the process: parses of its own, beside the library's.
bool ParseWithLibxml2(int rounds) {
    static const char kXml[] =
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&e;\"/>";
    bool allRead = true;
    for (int round = 0; round < rounds; ++round) {
        xmlDoc* doc = xmlReadMemory(kXml, sizeof kXml - 1, "other.xml", nullptr, 0);
        allRead = allRead && doc != nullptr;
        xmlFreeDoc(doc);
    }
    return allRead;
}

// Eight threads read their own files with the library, each into its own vector, while
// `otherUsers` more parse with libxml2 directly; all of them start together. Each library thread
// must get exactly the serial records.
void ReadTogether(int otherUsers) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    std::vector<std::unique_ptr<TempFile>> files;
    for (int t = 0; t < kThreads; ++t) files.push_back(std::make_unique<TempFile>(FileOfThread(t)));
    std::vector<std::vector<KelVibratorDesc>> firsts(kThreads);
    std::vector<int> mismatches(kThreads, 0);
    std::atomic<bool> othersRead{true};
    // Each thread waits here until all are there: started as they are made, the first would be
    // through its first call, and the library's one-time set-up, before the next one ran, and a
    // set-up outside the library's lock would go unseen.
    std::atomic<int> waiting{kThreads + otherUsers};
    const auto startTogether = [&waiting] {
        --waiting;
        while (waiting > 0) std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < otherUsers; ++t) {
        threads.emplace_back([&] {
            startTogether();
            if (!ParseWithLibxml2(kRounds)) othersRead = false;
        });
    }
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            startTogether();
            for (int round = 0; round < kRounds; ++round) {
                std::vector<KelVibratorDesc> descs;
                const int32_t status = ParseSingleVibratorDesc(descs, files[t]->path().c_str());
                if (round == 0) firsts[t] = descs;
                bool same = status == 0 && descs.size() == firsts[t].size();
                for (size_t i = 0; same && i < descs.size(); ++i) {
                    same = SameRecord(descs[i], firsts[t][i]);
                }
                if (!same) ++mismatches[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(othersRead);
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
    for (int t = 0; t < kThreads; ++t) {
        const ParseResult serial = ParseFile(files[t]->path());
        ASSERT_EQ(serial.status, 0);
        ASSERT_EQ(serial.descs.size(), 2u);
        ASSERT_EQ(firsts[t].size(), 2u) << "thread " << t;
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameRecord(firsts[t][i], serial.descs[i]));
    }
    TakeLogLines();
}

// The tests run in this order, and alone in their program under ThreadSanitizer in CI, so that
// the first makes the library's first calls, on eight threads at once, beside another user of
// libxml2 (from libxml2 2.13 on; before, libxml2's own set-up races with itself there, and the
// allocation watch is installed unordered against that user: README, "libxml2 versions").
TEST(Concurrency, AnotherUserOfLibxml2ParsesDuringTheFirstCalls) {
    ReadTogether(2);
}

// Where the test above is left out, the library's first calls on eight threads at once.
TEST(Concurrency, EightThreadsReadExactlyTheSerialRecords) {
    ReadTogether(0);
}

// The host frees libxml2's globals between calls; the next first calls set them up again.
TEST(Concurrency, ThreadsReadTogetherAfterTheHostsXmlCleanupParser) {
    xmlCleanupParser();
    ReadTogether(0);
}

}  // namespace
}  // namespace kel_test
