// Deterministic description files and number texts for the benchmarks: the same bytes on every
// run and every machine, so that figures of different runs compare.
#ifndef KEL_BENCH_GENERATOR_H
#define KEL_BENCH_GENERATOR_H

#include <cstdint>
#include <string>

namespace kel_bench {

// SplitMix64: tiny, and the same sequence with every standard library.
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

// The shapes of the numbers that waveform files hold.
enum class NumberShape {
    kSample,     // -0.8734
    kSmallGain,  // 0.0012
    kExponent,   // 1e-3, 2.5e-4
    kInteger,    // 170
    kFullFloat,  // 0.123456791, a float printed in full
};

// One number of the shape.
void AppendNumber(Rng& rng, std::string& text, NumberShape shape);

// One number as waveform files write them: mostly short signed samples, small gains, exponent
// forms, integers and a few floats printed in full (ten, three, two, three and two in twenty).
void AppendNumber(Rng& rng, std::string& text);

// Comma-separated numbers with the blanks and line breaks that hand-edited files have, each
// behind `indent` after a line break; `shape` null for the mix of AppendNumber.
void AppendList(Rng& rng, std::string& text, int count, const char* indent,
                const NumberShape* shape = nullptr);

enum class Shape {
    kTypical,    // 2 vibrators with every section, waves of about 200 numbers: ~150 KB
    kLarge,      // a few hundred such vibrators: ~20 MB
    kHugeLists,  // a few vibrators whose waves hold ~600,000 numbers each: ~20 MB
};

// A description file of the shape; `scale` multiplies its vibrators (2 doubles the input). Every
// text stays below libxml2's limit for one text node.
std::string MakeDescription(Shape shape, int scale);

}  // namespace kel_bench

#endif  // KEL_BENCH_GENERATOR_H
