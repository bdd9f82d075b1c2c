// Throughput of ReadFloat against the C library's strtod and strtod_l, on one text of about a
// million numbers mixed as in the generated description files (generator.h), separated by blanks
// and line breaks.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "generator.h"
#include "reader/number_text.h"

namespace {

constexpr size_t kNumberCount = 1000000;

locale_t CLocale() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

std::string MakeText() {
    kel_bench::Rng rng(20240601);
    std::string text;
    text.reserve(kNumberCount * 10);
    for (size_t i = 0; i < kNumberCount; ++i) {
        if (i % 8 == 0) text += "\n    ";
        kel_bench::AppendNumber(rng, text);
        static const char* const kSeparators[] = {" ", " ", " ", "\t", "  ", "\r\n"};
        text += kSeparators[rng.Below(6)];
    }
    return text;
}

const std::string& Text() {
    static const std::string text = MakeText();
    return text;
}

// Reads every number of the text with `read`, which returns the value and sets the end.
template <typename Read>
void ReadAll(benchmark::State& state, Read read) {
    const std::string& text = Text();
    size_t count = 0;
    for (auto _ : state) {
        const char* p = text.c_str();
        float sum = 0;
        count = 0;
        for (;;) {
            const char* end = nullptr;
            const float value = read(p, &end);
            if (end == p) break;
            sum += value;
            p = end;
            ++count;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (count != kNumberCount) {
        state.SkipWithError("did not read every number");
        return;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

void BM_ReadFloat(benchmark::State& state) {
    const char* last = Text().c_str() + Text().size();
    ReadAll(state,
            [last](const char* p, const char** end) { return kel::ReadFloat(p, last, end); });
}

void BM_Strtod(benchmark::State& state) {
    ReadAll(state, [](const char* p, const char** end) {
        char* e = nullptr;
        const float value = static_cast<float>(strtod(p, &e));
        *end = e;
        return value;
    });
}

void BM_StrtodL(benchmark::State& state) {
    const locale_t cLocale = CLocale();
    ReadAll(state, [cLocale](const char* p, const char** end) {
        char* e = nullptr;
        const float value = static_cast<float>(strtod_l(p, &e, cLocale));
        *end = e;
        return value;
    });
}

BENCHMARK(BM_ReadFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrtodL)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
