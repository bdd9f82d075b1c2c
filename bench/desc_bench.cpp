// One side of the comparison with the parser's floor, for one description file:
//   kel_desc_bench floor FILE     xmlKeepBlanksDefault(0), xmlParseFile, xmlFreeDoc
//   kel_desc_bench library FILE   ParseSingleVibratorDesc into a fresh vector
// with Google Benchmark's flags. Each side runs in a process of its own: the library hands free
// memory back to the system after every file, which would slow whatever ran next in the process.
// With --once the side parses the file a single time, as a process does at boot, and prints its
// peak resident memory in KiB and the time of that parse in ms.
//
// Both sides pay for the memory they touch, as a process does at boot: the floor hands its free
// memory back after xmlFreeDoc as the library does after every file, and both fix glibc's mmap
// threshold at its initial 128 KiB, which would otherwise grow with the largest block freed, and
// differently on the two sides.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

// The library's lines are formatted, as the platform log would, and dropped.
extern "C" __attribute__((visibility("default"), format(printf, 3, 4))) int __android_log_print(
        int prio, const char* tag, const char* fmt, ...) {
    char line[1024];
    va_list args;
    va_start(args, fmt);
    const int written = std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    benchmark::DoNotOptimize(line);
    return prio != 0 && tag != nullptr && written >= 0 ? 1 : -1;
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Out of line, so that callgrind can count its instructions (--toggle-collect).
__attribute__((noinline)) bool ParseFloor(const char* path) {
    (void)xmlKeepBlanksDefault(0);
    xmlDocPtr doc = xmlParseFile(path);
    if (doc == nullptr) return false;
    xmlFreeDoc(doc);
#if defined(__GLIBC__)
    (void)malloc_trim(0);  // what the library does after every file (platform/memory.h)
#endif
    return true;
}
#pragma GCC diagnostic pop

bool ParseLibrary(const char* path) {
    std::vector<KelVibratorDesc> descs;
    return ParseSingleVibratorDesc(descs, path) == 0 && !descs.empty();
}

void BM_Floor(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        if (!ParseFloor(path.c_str())) {
            state.SkipWithError("no document");
            return;
        }
    }
}

void BM_Library(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        std::vector<KelVibratorDesc> descs;
        if (ParseSingleVibratorDesc(descs, path.c_str()) != 0 || descs.empty()) {
            state.SkipWithError("no records");
            return;
        }
        // The records are the caller's; releasing them is no part of the parse.
        state.PauseTiming();
        descs = std::vector<KelVibratorDesc>();
        state.ResumeTiming();
    }
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
    (void)mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    benchmark::Initialize(&argc, argv);
    bool once = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.size() != 2 || (args[0] != "floor" && args[0] != "library")) {
        std::fprintf(stderr, "usage: %s [--once] floor|library FILE [benchmark flags]\n", argv[0]);
        return 2;
    }
    const bool floor = args[0] == "floor";
    const std::string path = args[1];
    if (once) {
        const auto start = std::chrono::steady_clock::now();
        if (!(floor ? ParseFloor(path.c_str()) : ParseLibrary(path.c_str()))) {
            std::fprintf(stderr, "%s: nothing read\n", path.c_str());
            return 1;
        }
        const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
        std::printf("%ld %.3f\n", PeakRssKiB(), took.count());
        return 0;
    }
    benchmark::RegisterBenchmark(floor ? "floor" : "library", floor ? BM_Floor : BM_Library, path)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
