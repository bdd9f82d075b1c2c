// Throughput of ReadFloat against the C library's strtod and strtod_l, on one text of about a
// million numbers mixed as in the generated description files (generator.h), separated by blanks
// and line breaks; and of the list reader on a million comma-separated fields, of the mix and of
// each shape alone, which shows what the mix's mispredicted branches cost.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// A list of a million fields with the separators of the generated files.
std::string MakeList(const kel_bench::NumberShape* shape) {
    kel_bench::Rng rng(20240602);
    std::string text;
    kel_bench::AppendList(rng, text, static_cast<int>(kNumberCount), "          ", shape);
    return text;
}

void ReadFields(benchmark::State& state, const std::string& text) {
    const char* last = text.c_str() + text.size();
    std::vector<float> numbers(kel::CountFields(text.c_str(), last));
    for (auto _ : state) {
        const float* end = kel::ReadFloatFields(text.c_str(), last, numbers.data());
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(numbers.size()));
}

void BM_FieldsMix(benchmark::State& state) {
    static const std::string text = MakeList(nullptr);
    ReadFields(state, text);
}

// One list per shape; plain functions, so that no name crosses into the benchmark library as a
// std::string, which a libc++ build could not link against Debian's libstdc++ build of it.
void ReadFieldsOf(benchmark::State& state, kel_bench::NumberShape shape) {
    static std::string texts[5];
    std::string& text = texts[static_cast<int>(shape)];
    if (text.empty()) text = MakeList(&shape);
    ReadFields(state, text);
}

void BM_FieldsSamples(benchmark::State& state) {
    ReadFieldsOf(state, kel_bench::NumberShape::kSample);
}

void BM_FieldsIntegers(benchmark::State& state) {
    ReadFieldsOf(state, kel_bench::NumberShape::kInteger);
}

void BM_FieldsFullFloats(benchmark::State& state) {
    ReadFieldsOf(state, kel_bench::NumberShape::kFullFloat);
}

void BM_FieldsExponents(benchmark::State& state) {
    ReadFieldsOf(state, kel_bench::NumberShape::kExponent);
}

BENCHMARK(BM_ReadFloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strtod)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrtodL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsMix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsSamples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsIntegers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsFullFloats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldsExponents)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
