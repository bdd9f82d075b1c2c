// Throughput of ReadFloat against the C library's strtod and strtod_l, on one text of about a
// million numbers shaped like waveform files: short signed samples, small gains, exponent forms
// and integers, separated by blanks and line breaks.
#include <benchmark/benchmark.h>
#include <locale.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "reader/number_text.h"

namespace {

constexpr size_t kNumberCount = 1000000;

locale_t CLocale() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

// SplitMix64, so that every run and every machine reads the same text.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    double Uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1p-53;
    }

  private:
    uint64_t state_;
};

std::string MakeText() {
    Rng rng(20240601);
    std::string text;
    text.reserve(kNumberCount * 10);
    char number[32];
    for (size_t i = 0; i < kNumberCount; ++i) {
        if (i % 8 == 0) text += "\n    ";
        const int shape = rng.Below(20);
        if (shape < 10) {  // a sample: -0.8734
            std::snprintf(number, sizeof number, "%.4f", rng.Uniform(-1, 1));
        } else if (shape < 13) {  // a small gain or time: 0.0012
            std::snprintf(number, sizeof number, "%.4f", rng.Uniform(0, 0.01));
        } else if (shape < 15) {  // 1e-3, 2.5e-4
            if (rng.Below(2) == 0) {
                std::snprintf(number, sizeof number, "%de-%d", 1 + rng.Below(9), 1 + rng.Below(6));
            } else {
                std::snprintf(number, sizeof number, "%d.%de-%d", 1 + rng.Below(9), rng.Below(10),
                              1 + rng.Below(6));
            }
        } else if (shape < 18) {  // a count or frequency: 170
            std::snprintf(number, sizeof number, "%d", rng.Below(1000));
        } else {  // a float written in full: 0.123456791
            std::snprintf(number, sizeof number, "%.9g",
                          static_cast<double>(static_cast<float>(rng.Uniform(-1, 1))));
        }
        text += number;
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
