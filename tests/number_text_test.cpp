// The number readers must answer exactly as the C library does in the "C" locale: the same float
// bits and the same end of the number, for every text, since the reader's results are compared
// with those of programs that use strtod and atoi directly.
#include "reader/number_text.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

locale_t CLocale() {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The text with control and non-ASCII bytes escaped, shortened if long, for failure messages.
std::string Printable(const std::string& text) {
    std::string out;
    const size_t shown = text.size() <= 120 ? text.size() : 100;
    for (size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    if (shown != text.size()) out += "...(" + std::to_string(text.size()) + " bytes)";
    return out;
}

::testing::AssertionResult ReadsAsStrtod(const std::string& text) {
    char* expectedEnd = nullptr;
    const float expected = static_cast<float>(strtod_l(text.c_str(), &expectedEnd, CLocale()));
    const char* end = nullptr;
    const float actual = kel::ReadFloat(text.data(), text.data() + text.size(), &end);
    const ptrdiff_t expectedLength = expectedEnd - text.c_str();
    const ptrdiff_t length = end - text.data();
    // The NUL-terminated form must agree too; it is the one without an end pointer.
    const float terminated = kel::ReadFloat(text.c_str());
    if (Bits(actual) == Bits(expected) && length == expectedLength &&
        Bits(terminated) == Bits(expected)) {
        return ::testing::AssertionSuccess();
    }
    char message[256];
    std::snprintf(
            message, sizeof message,
            "ReadFloat gives %08x (%.9g) ending at %td, NUL-terminated form %08x; strtod_l gives "
            "%08x (%.9g) ending at %td",
            static_cast<unsigned>(Bits(actual)), static_cast<double>(actual), length,
            static_cast<unsigned>(Bits(terminated)), static_cast<unsigned>(Bits(expected)),
            static_cast<double>(expected), expectedLength);
    return ::testing::AssertionFailure() << "\"" << Printable(text) << "\": " << message;
}

void ExpectAllReadAsStrtod(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) EXPECT_TRUE(ReadsAsStrtod(text));
}

// Checks many generated texts, reporting only the first few mismatches in full.
class Differential {
  public:
    void Check(const std::string& text) {
        ++checked_;
        ::testing::AssertionResult result = ReadsAsStrtod(text);
        if (!result && ++failed_ <= 10) ADD_FAILURE() << result.message();
    }
    ~Differential() { EXPECT_EQ(failed_, 0u) << "texts differing from strtod_l, of " << checked_; }

  private:
    size_t checked_ = 0;
    size_t failed_ = 0;
};

// SplitMix64: tiny, and the same sequence on every platform and standard library.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int Between(int lo, int hi) {
        return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
    }
    bool OneIn(int n) { return Next() % static_cast<uint64_t>(n) == 0; }
    template <size_t N>
    const char* Pick(const char* const (&choices)[N]) {
        return choices[Next() % N];
    }
    double Uniform(double lo, double hi) {
        return lo + (hi - lo) * static_cast<double>(Next() >> 11) * 0x1p-53;
    }

  private:
    uint64_t state_;
};

void AppendBlanks(Rng& rng, std::string& s) {
    static const char* const kBlanks[] = {"",   "",   "",   " ",  "\t",
                                          "\n", "\v", "\f", "\r", "  \r\n\t"};
    s += rng.Pick(kBlanks);
}

void AppendSign(Rng& rng, std::string& s) {
    static const char* const kSigns[] = {"", "", "-", "+"};
    s += rng.Pick(kSigns);
}

// What may follow a number in a file, including bytes that look as if they continue it.
void AppendTail(Rng& rng, std::string& s) {
    static const char* const kTails[] = {"",  "",   "",    "",  " ",  "\n", "<", ",1",
                                         "e", "E+", "e-x", ".", ".5", "x",  "p3"};
    s += rng.Pick(kTails);
}

void AppendDigits(Rng& rng, std::string& s, int count) {
    for (int i = 0; i < count; ++i) s += static_cast<char>('0' + rng.Between(0, 9));
}

// The exact decimal value of a finite, non-negative `value` in fixed notation: a binary fraction
// with k bits after the point has exactly k decimal digits after it, the last one a 5.
std::string ExactDecimal(long double value) {
    int fractionDigits = 0;
    for (long double scaled = value; scaled != std::floor(scaled); scaled *= 2) ++fractionDigits;
    std::vector<char> buffer(static_cast<size_t>(fractionDigits) + 64);
    std::snprintf(buffer.data(), buffer.size(), "%.*Lf", fractionDigits, value);
    return buffer.data();
}

// The text with more fraction digits, e.g. ("1.5", "0001") -> "1.50001".
std::string WithMoreDigits(const std::string& s, const char* digits) {
    return s + (s.find('.') == std::string::npos ? "." : "") + digits;
}

// The text with its last digit moved by `delta` (±1), or the other way where that would carry.
std::string BumpLastDigit(const std::string& s, int delta) {
    std::string out = s;
    int digit = out.back() - '0' + delta;
    if (digit > 9 || digit < 0) digit -= 2 * delta;
    out.back() = static_cast<char>('0' + digit);
    return out;
}

std::string Repeat(char c, size_t count) {
    return std::string(count, c);
}

TEST(NumberText, BlanksAndSignsMatchStrtod) {
    // clang-format off
    ExpectAllReadAsStrtod({
            " 1.5", "\t1.5", "\n1.5", "\v1.5", "\f1.5", "\r1.5", " \t\n\v\f\r-2",
            "\2401", "\2051",  // no-break space and NEL are not blanks in the C locale
            "+5", "-5", "+-5", "-+5", "--5", "- 5", "+ 5", "+", "-", "", " ", "\n\t",
            ".5", "-.5", "+.5", "5.", "-5.", ".", "-.", "+.", "..5", ".e5", "-.e5",
            "0", "-0", "+0", "-0.0", "-0e10", "00012", "-00012.5000", "0.", "00.00"});
    // clang-format on
}

TEST(NumberText, ExponentsAndTrailingTextMatchStrtod) {
    // clang-format off
    ExpectAllReadAsStrtod({
            "1e", "1e+", "1e-", "1E5", "1e5", "1e+5", "1e-5", "1.e5", ".5e1", "1e0005",
            "1e5.5", "1e--5", "1ee5", "1e 5", "1d5", "1f",
            "12abc", "1,2", "1 2", "1.2.3", "12<", "-0.8734</x>", "170\n",
            "1e-0000000000000000000000001", "0e99999", "1e99999999999999999999",
            "1e-99999999999999999999", "0e99999999999999999999", "-1e99999999999999999999",
            // Exponents that wrap to 0 or 1 in 32 or 64 bits saturate instead.
            "1e4294967296", "1e-4294967296", "-1e+4294967296", "1.5e4294967297",
            "15e-4294967297", "1e18446744073709551616", "1e-18446744073709551616",
            // Short mantissas that the double nearest 10^23, which is inexact, would misread;
            // with the exact powers on either side.
            "4503600514738082e-22", "4503600514738082e-23", "4503600514738082e-24",
            "1000003365332178e22", "1000003365332178e23", "1000003365332178e24"});
    // clang-format on
}

TEST(NumberText, HexFloatMatchesStrtod) {
    // clang-format off
    ExpectAllReadAsStrtod({
            "0x1p3", "0X1.8P-1", "0x.8", "0xAbCp0", " +0x10", "-0x1.fffffep127",
            "0x1.fffffe8p127", "0x1.ffffffp127", "0x1p-149", "0x1p-150", "0x1.000001p-150",
            "0x1.000001000000000000000001p0",
            "0x1p", "0x1p+", "0x1.8q", "-0x", "0x", "0X", "0xg", "00x1", "0x.p1"});
    // clang-format on
}

TEST(NumberText, InfinityAndNanMatchStrtod) {
    // NaN is compared by its bits, so the sign and the payload the C library chose must survive.
    ExpectAllReadAsStrtod({"inf",        "-inf",    "+INF",  "Inf5",       "-Infinity",
                           "INFINITYx",  "infinit", "infin", "in",         "i",
                           "nan",        "-nan",    "+NaN",  "NAN",        "NaN(123)",
                           "nan(abc_1)", "nan(",    "nan()", "nan(1 2)",   "nan(0x7fff)",
                           "nan(-1)",    "na",      "nanx",  " \t-nan(x)y"});
}

TEST(NumberText, RangeLimitsMatchStrtod) {
    // clang-format off
    ExpectAllReadAsStrtod({
            "1e38", "1e39", "-1e39", "3.4028235e38", "3.40282357e38", "3.4028236e38",
            "-3.4028236e38", "3.40282346638528859811704183484516925440e+38",
            "1.1754942e-38", "1.17549435e-38", "1e-45", "1e-46", "1.4e-45", "7e-46",
            "7.006492321624085e-46", "7.006492321624086e-46",
            "1e400", "-1e400", "1e-400", "-1e-400",
            "1.7976931348623157e308", "1.7976931348623159e308", "2.2250738585072011e-308",
            "2.2250738585072012e-308", "4.9406564584124654e-324", "2.4703282292062328e-324",
            "2.4703282292062327e-324"});
    // clang-format on
}

TEST(NumberText, LongMantissasMatchStrtod) {
    Rng rng(7);
    std::string random800;
    AppendDigits(rng, random800, 800);
    ExpectAllReadAsStrtod(
            {"123456789012345678901234567890", "0.123456789012345678901234567890123",
             "3.14159265358979323846264338327950288", "99999999999999999999999999999999e-30",
             "18446744073709551615", "18446744073709551616", "9007199254740993",
             "00000000000000000000000000001.5", "0.00000000000000000000000000001",
             "0.000000000000000000000000000000000000000000000000000000000000000000000000000000",
             "1" + Repeat('0', 799), "1" + Repeat('0', 799) + "e-799",
             "0." + Repeat('0', 799) + "1", "0." + Repeat('0', 799) + "1e800", random800,
             random800 + "e-780", "." + random800 + "e-20",
             "1" + Repeat('0', 799) + ".5" + Repeat('0', 400) + "1"});
}

// strtod rounds to double, and the cast to float rounds again: a text just above a float
// midpoint that lands exactly on it as a double then ties to even, unlike direct rounding.
TEST(NumberText, RoundsThroughDoubleLikeStrtod) {
    const char* const kJustAboveMidpoint = "1.00000005960464477539062500000001";  // 1 + 2^-24
    EXPECT_TRUE(ReadsAsStrtod(kJustAboveMidpoint));
    EXPECT_EQ(kel::ReadFloat(kJustAboveMidpoint), 1.0f);

    // Exactly halfway between doubles on either side of that float midpoint: ties to the even
    // double, the midpoint itself; any digit beyond moves it to the odd double, then up.
    // 1 + 2^-24 +- 2^-53, written out: computing them takes 54 bits, more than valgrind gives
    // long double.
    const std::string aboveTie = "1.00000005960464488641292746251565404236316680908203125";
    const std::string belowTie = "1.00000005960464466436832253748434595763683319091796875";
    for (const std::string& text :
         {aboveTie, WithMoreDigits(aboveTie, "0000000001"), BumpLastDigit(aboveTie, -1), belowTie,
          BumpLastDigit(belowTie, 1), BumpLastDigit(belowTie, -1)}) {
        EXPECT_TRUE(ReadsAsStrtod(text));
    }
    EXPECT_EQ(kel::ReadFloat(aboveTie.c_str()), 1.0f);
    EXPECT_EQ(kel::ReadFloat(WithMoreDigits(aboveTie, "0000000001").c_str()),
              std::nextafter(1.0f, 2.0f));

    // Just past the largest float by half an ulp rounds to infinity (FLT_MAX is odd).
    const std::string overflowTie = ExactDecimal(static_cast<long double>(FLT_MAX) + 0x1p103L);
    EXPECT_TRUE(ReadsAsStrtod(overflowTie));
    EXPECT_TRUE(ReadsAsStrtod(BumpLastDigit(overflowTie, -1)));
    EXPECT_EQ(kel::ReadFloat(overflowTie.c_str()), HUGE_VALF);
    // One below is still within half a double ulp, so it lands on the tie as well.
    EXPECT_EQ(kel::ReadFloat(BumpLastDigit(overflowTie, -1).c_str()), HUGE_VALF);
    const std::string belowOverflowTie =
            ExactDecimal(static_cast<long double>(FLT_MAX) + 0x1p103L - 0x1p75L);
    EXPECT_TRUE(ReadsAsStrtod(belowOverflowTie));
    EXPECT_EQ(kel::ReadFloat(belowOverflowTie.c_str()), FLT_MAX);
}

TEST(NumberText, IgnoresProcessLocale) {
    const std::string saved = setlocale(LC_ALL, nullptr);
#if defined(__BIONIC__)
    GTEST_SKIP() << "bionic has no decimal-comma locale; its numbers are locale-free";
#endif
    ASSERT_NE(setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
            << "no de_DE.UTF-8 locale; install Debian's locales-all";
    const char* end = nullptr;
    const char text[] = "-0.8734";
    const float value = kel::ReadFloat(text, text + 7, &end);
    const char comma[] = "1,5";
    const float commaValue = kel::ReadFloat(comma);
    const float hex = kel::ReadFloat("0x1.8p1");
    setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(value, -0.8734f);
    EXPECT_EQ(end, text + 7);
    EXPECT_EQ(commaValue, 1.0f);
    EXPECT_EQ(hex, 3.0f);
}

// Mantissas of 1 to 25 digits with the point anywhere, over the exponents of both float and
// double, with the blanks, signs and neighbours a file may put around them.
TEST(NumberText, GeneratedDecimalsMatchStrtod) {
    Rng rng(0x5eed0001);
    Differential check;
    std::string s;
    for (int n = 0; n < 300000; ++n) {
        s.clear();
        AppendBlanks(rng, s);
        AppendSign(rng, s);
        const int digits = rng.Between(1, 25);
        const int point = rng.Between(-1, digits);  // -1: none
        for (int i = 0; i < digits; ++i) {
            if (i == point) s += '.';
            // Mostly no leading zero, so that long mantissas carry that many significant digits.
            s += static_cast<char>(
                    '0' + (i == 0 && !rng.OneIn(8) ? rng.Between(1, 9) : rng.Between(0, 9)));
        }
        if (point == digits) s += '.';
        if (!rng.OneIn(4)) {
            s += rng.OneIn(2) ? 'e' : 'E';
            AppendSign(rng, s);
            s += std::to_string(rng.OneIn(2) ? rng.Between(0, 50) : rng.Between(0, 360));
        }
        AppendTail(rng, s);
        check.Check(s);
    }
}

// Values and exponents around the float and double overflow, normal and subnormal limits.
TEST(NumberText, GeneratedNearRangeLimitsMatchStrtod) {
    static const int kExponents[] = {37,  38,  39,  -36, -37,  -38,  -39,  -44,  -45,  -46,
                                     -47, 307, 308, 309, -307, -308, -309, -323, -324, -325};
    // [lo, hi] intervals around 3.4028235e38, FLT_MIN, the smallest float subnormal and its half,
    // DBL_MAX, DBL_MIN and the smallest double subnormal.
    static const double kIntervals[][2] = {{3.4028232e38, 3.4028238e38},
                                           {1.1754941e-38, 1.1754945e-38},
                                           {1.0e-45, 2.0e-45},
                                           {6.9e-46, 7.1e-46},
                                           {1.7976931348623155e308, DBL_MAX},
                                           {2.2250738585072e-308, 2.2250738585073e-308},
                                           {4e-324, 1e-322}};
    Rng rng(0x5eed0002);
    Differential check;
    std::string s;
    char buffer[64];
    for (int n = 0; n < 60000; ++n) {
        s.clear();
        AppendSign(rng, s);
        s += static_cast<char>('0' + rng.Between(1, 9));
        s += '.';
        AppendDigits(rng, s, rng.Between(0, 18));
        s += 'e';
        s += std::to_string(kExponents[rng.Next() % (sizeof kExponents / sizeof kExponents[0])]);
        check.Check(s);

        const double* interval =
                kIntervals[rng.Next() % (sizeof kIntervals / sizeof kIntervals[0])];
        const double value = rng.Uniform(interval[0], interval[1]);
        std::snprintf(buffer, sizeof buffer, "%.*e", rng.Between(5, 20), value);
        check.Check(buffer);
    }
}

// Exact midpoints between adjacent floats, a digit either side of them, and their 9- and
// 17-digit roundings; then the exact midpoints between the doubles next to each float midpoint,
// where a double rounded the wrong way moves the float.
TEST(NumberText, GeneratedHalfwayCasesMatchStrtod) {
    Rng rng(0x5eed0003);
    Differential check;
    char buffer[64];
    for (int n = 0; n < 20000; ++n) {
        // Any finite positive float below FLT_MAX, subnormals included, uniformly over its bits.
        const uint32_t bits = static_cast<uint32_t>(rng.Next() % 0x7f7fffffu);
        float low;
        std::memcpy(&low, &bits, sizeof low);
        const float high = std::nextafter(low, HUGE_VALF);
        const double midpoint = (static_cast<double>(low) + static_cast<double>(high)) / 2;
        const std::string sign = rng.OneIn(2) ? "-" : "";

        const std::string exact = ExactDecimal(midpoint);
        check.Check(sign + exact);
        check.Check(sign + BumpLastDigit(exact, 1));
        check.Check(sign + BumpLastDigit(exact, -1));
        check.Check(sign + WithMoreDigits(exact, "000000000000000000001"));
        std::snprintf(buffer, sizeof buffer, "%.8e", midpoint);
        check.Check(sign + buffer);
        std::snprintf(buffer, sizeof buffer, "%.16e", midpoint);
        check.Check(sign + buffer);

        const long double wide = midpoint;
        const long double up = std::nextafter(midpoint, HUGE_VAL);
        const long double down = std::nextafter(midpoint, 0.0);
        const std::string aboveTie = ExactDecimal((wide + up) / 2);
        const std::string belowTie = ExactDecimal((wide + down) / 2);
        check.Check(aboveTie);
        check.Check(WithMoreDigits(aboveTie, "0001"));
        check.Check(BumpLastDigit(belowTie, -1));
    }
}

// The shapes waveform and parameter files hold: short fixed-point samples, small gains, exponent
// forms and integers, surrounded by blanks, line breaks and markup.
TEST(NumberText, GeneratedFileShapedNumbersMatchStrtod) {
    Rng rng(0x5eed0004);
    Differential check;
    std::string s;
    char buffer[64];
    for (int n = 0; n < 200000; ++n) {
        switch (rng.Between(0, 5)) {
            case 0:
                std::snprintf(buffer, sizeof buffer, "%.4f", rng.Uniform(-1, 1));
                break;
            case 1:
                std::snprintf(buffer, sizeof buffer, "%.*f", rng.Between(1, 9),
                              rng.Uniform(0, 0.01));
                break;
            case 2:
                std::snprintf(buffer, sizeof buffer, "%de-%d", rng.Between(1, 9),
                              rng.Between(1, 9));
                break;
            case 3:
                std::snprintf(buffer, sizeof buffer, "%d", rng.Between(-1000, 1000));
                break;
            case 4:
                std::snprintf(buffer, sizeof buffer, "%g", rng.Uniform(-500, 500));
                break;
            default:
                std::snprintf(buffer, sizeof buffer, "%.9g",
                              static_cast<double>(static_cast<float>(rng.Uniform(-1, 1))));
                break;
        }
        s.clear();
        AppendBlanks(rng, s);
        s += buffer;
        static const char* const kAfter[] = {"", " ", "\n", "\r\n", "\t", "<", ",", " 0.5"};
        s += rng.Pick(kAfter);
        check.Check(s);
    }
}

// A list's reference: the number at the start of every comma-separated field, by strtod_l.
std::vector<uint32_t> FieldsByStrtod(const std::string& text) {
    std::vector<uint32_t> bits;
    for (size_t start = 0;;) {
        bits.push_back(
                Bits(static_cast<float>(strtod_l(text.c_str() + start, nullptr, CLocale()))));
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) return bits;
        start = comma + 1;
    }
}

// Memory whose last readable byte stands right before a page that cannot be read: a read behind a
// text placed at its end faults in every build, where a heap buffer would hide a one-byte
// over-read outside AddressSanitizer.
class GuardedMemory {
  public:
    GuardedMemory() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* pages = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                           -1, 0);
        if (pages == MAP_FAILED) return;
        base_ = static_cast<char*>(pages);
        if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            munmap(base_, 2 * page_);
            base_ = nullptr;
        }
    }
    ~GuardedMemory() {
        if (base_ != nullptr) munmap(base_, 2 * page_);
    }
    GuardedMemory(const GuardedMemory&) = delete;
    GuardedMemory& operator=(const GuardedMemory&) = delete;

    explicit operator bool() const { return base_ != nullptr; }

    // A copy of `bytes` that ends where the readable memory ends.
    const char* PlaceAtTheEnd(const std::string& bytes) {
        char* first = base_ + page_ - bytes.size();
        std::memcpy(first, bytes.data(), bytes.size());
        return first;
    }

  private:
    size_t page_ = 0;
    char* base_ = nullptr;
};

// Every prefix of each text, so that the number ends at every distance from the unreadable page
// that the one-load reads could reach: read up to `last` with the page at `last`, and as a list,
// whose NUL stands at `last` with the page behind it. A prefix without a number goes to the C
// library, which reads the byte at `last`: it is read as a list only.
TEST(NumberText, ReadsNothingBehindTheEnd) {
    GuardedMemory memory;
    ASSERT_TRUE(memory) << "cannot map a guard page: " << std::strerror(errno);
    for (const std::string text : {"1.2345,", "-1.2345,", "12345.6", "0.123456789,", "1e5", "7"}) {
        for (size_t size = 0; size <= text.size(); ++size) {
            const std::string prefix = text.substr(0, size);
            SCOPED_TRACE(prefix);
            char* expectedEnd = nullptr;
            const float expected =
                    static_cast<float>(strtod_l(prefix.c_str(), &expectedEnd, CLocale()));
            if (expectedEnd != prefix.c_str()) {
                const char* first = memory.PlaceAtTheEnd(prefix);
                const char* end = nullptr;
                const float value = kel::ReadFloat(first, first + size, &end);
                EXPECT_EQ(Bits(value), Bits(expected));
                EXPECT_EQ(end - first, expectedEnd - prefix.c_str());
            }

            const char* list = memory.PlaceAtTheEnd(std::string(prefix.c_str(), size + 1));
            const std::vector<uint32_t> expectedFields = FieldsByStrtod(prefix);
            const size_t count = kel::CountFields(list, list + size);
            ASSERT_EQ(count, expectedFields.size());
            std::vector<float> fields(count);
            EXPECT_EQ(kel::ReadFloatFields(list, list + size, fields.data()),
                      fields.data() + count);
            std::vector<uint32_t> bits;
            for (const float field : fields) bits.push_back(Bits(field));
            EXPECT_EQ(bits, expectedFields);
        }
    }
}

// Every sample of the shape "d.dddd" that the reader takes from one load, signed or not, with
// what may follow it: bytes that end it, and bytes that make it another shape (a fifth digit, an
// exponent) and must not be read as if they ended it. The tails also place the number at every
// distance from the end of the text that the load needs.
TEST(NumberText, EveryFourDigitSampleMatchesStrtod) {
    Differential check;
    char buffer[32];
    for (int mantissa = 0; mantissa < 100000; ++mantissa) {
        for (const char* sign : {"", "-", "+"}) {
            for (const char* tail : {"", ",", ", ", ",-0.5", "5", "0", "e", "E3", "e-2", ".", "x",
                                     "9,", "\n", "<", "  "}) {
                std::snprintf(buffer, sizeof buffer, "%s%d.%04d%s", sign, mantissa / 10000,
                              mantissa % 10000, tail);
                check.Check(buffer);
            }
        }
    }
}

::testing::AssertionResult ReadsFieldsAsStrtod(const std::string& text) {
    const char* last = text.c_str() + text.size();
    const std::vector<uint32_t> expected = FieldsByStrtod(text);
    const size_t count = kel::CountFields(text.c_str(), last);
    if (count != expected.size()) {
        return ::testing::AssertionFailure()
               << "\"" << Printable(text) << "\": " << count << " fields counted, "
               << expected.size() << " expected";
    }
    std::vector<float> values(count + 1, -1.0f);  // one more, to catch a write past the count
    const float* end = kel::ReadFloatFields(text.c_str(), last, values.data());
    std::vector<uint32_t> bits;
    for (const float* v = values.data(); v != end; ++v) bits.push_back(Bits(*v));
    if (bits == expected) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "\"" << Printable(text) << "\": " << bits.size() << " fields read, "
            << expected.size() << " expected";
    for (size_t i = 0; i < bits.size() && i < expected.size(); ++i) {
        if (bits[i] != expected[i]) {
            failure << "; field " << i << " reads " << std::hex << bits[i] << " for "
                    << expected[i];
            break;
        }
    }
    return failure;
}

// The one-load tests look at eight bytes with one addition: a sample's point, the byte behind it
// and its first digit, and the first and the eighth digit of a long fraction. Every byte value in
// those places must be read as strtod reads it, whether it ends the number there, makes it another
// shape or is no number.
TEST(NumberText, EveryByteInALoadedPlaceMatchesStrtod) {
    Differential check;
    size_t listsDiffering = 0;
    for (int byte = 1; byte < 256; ++byte) {
        const std::string c(1, static_cast<char>(byte));
        for (const char* sign : {"", "-"}) {
            // Each number has the eight bytes behind its start that the load needs, alone and as
            // the field of a list, whose NUL-terminated reading needs only seven.
            for (const std::string& text :
                 {sign + ("1" + c) + "2345  ", sign + ("1" + c) + "2345,",
                  sign + ("9.8765" + c) + "  ", sign + ("9.8765" + c) + "1,", sign + c + ".2345  ",
                  sign + ("0." + c) + "23456789 ", sign + ("0.1234567" + c) + "9 "}) {
                check.Check(text);
                if (!ReadsFieldsAsStrtod("0," + text) && ++listsDiffering <= 10) {
                    ADD_FAILURE() << ReadsFieldsAsStrtod("0," + text).message();
                }
            }
        }
    }
    EXPECT_EQ(listsDiffering, 0u);
}

TEST(NumberText, ListsReadEveryFieldAsStrtod) {
    // clang-format off
    for (const char* text : {"", ",", ",,", "1,2,3", "1,2,", ",5", "1,,3", "1 2 3", "1;2", " 7 ",
                             "1e5,0x10,inf,-nan,abc,.5,5.,-", "\n  -0.8734,\n  0.0012 , 1e-3,170",
                             "1e4294967296,1e-4294967296,1.5e4294967297,15e-4294967297"}) {
        EXPECT_TRUE(ReadsFieldsAsStrtod(text));
    }
    // clang-format on
    EXPECT_TRUE(ReadsFieldsAsStrtod(std::string(1000, ',')));  // every byte a comma
    std::string dense;
    for (int i = 0; i < 600; ++i) dense += "1,";
    EXPECT_TRUE(ReadsFieldsAsStrtod(dense));
    // A comma in the same place of 256 and more consecutive 16-byte blocks, past the count that
    // one byte lane of the comma counter holds.
    for (const int fields : {2048, 2049, 5000}) {
        std::string ones;
        for (int i = 0; i < fields; ++i) ones += "1,";
        EXPECT_TRUE(ReadsFieldsAsStrtod(ones));
        EXPECT_TRUE(ReadsFieldsAsStrtod(ones + "7"));
    }
    EXPECT_TRUE(ReadsFieldsAsStrtod(std::string(16 * 256, ',')));
    EXPECT_TRUE(ReadsFieldsAsStrtod(std::string(16 * 1000 + 5, ',')));
    // Generated lists of every length, so that numbers stand at every distance from the end.
    Rng rng(0x5eed0005);
    size_t failed = 0;
    for (int n = 0; n < 20000 && failed < 10; ++n) {
        std::string text;
        const int fields = rng.Between(0, rng.OneIn(50) ? 3000 : 12);
        for (int i = 0; i < fields; ++i) {
            if (i != 0) text += ',';
            AppendBlanks(rng, text);
            AppendSign(rng, text);
            static const char* const kOdd[] = {"inf", "nan", "0x1.8p3", "", ".", "e5", "x"};
            if (rng.OneIn(20)) {
                text += rng.Pick(kOdd);
            } else {
                AppendDigits(rng, text, rng.Between(0, rng.OneIn(10) ? 30 : 4));
                if (!rng.OneIn(4)) text += '.';
                AppendDigits(rng, text, rng.Between(0, rng.OneIn(10) ? 30 : 9));
                if (rng.OneIn(5)) {
                    text += rng.OneIn(2) ? "e" : "E";
                    AppendSign(rng, text);
                    AppendDigits(rng, text, rng.Between(0, 3));
                }
            }
            AppendTail(rng, text);
        }
        const ::testing::AssertionResult result = ReadsFieldsAsStrtod(text);
        if (!result) {
            ++failed;
            ADD_FAILURE() << result.message();
        }
    }
    // Every four-digit sample in one list, with the separators of hand-edited files, so that
    // each is read by the list reader's own form of the one-load path.
    std::string samples;
    char sample[32];
    for (int mantissa = 0; mantissa < 100000; ++mantissa) {
        static const char* const kSeparators[] = {",", ", ", " , ", ",\n  ", ",-"};
        std::snprintf(sample, sizeof sample, "%s%d.%04d", kSeparators[mantissa % 5],
                      mantissa / 10000, mantissa % 10000);
        samples += sample;
    }
    EXPECT_TRUE(ReadsFieldsAsStrtod(samples));
}

// ---------------------------------------------------------------------------------------------

struct IntCase {
    const char* text;
    int32_t value;
    ptrdiff_t length;  // of the text read
    bool overflowed;
};

// In range, ReadInt32 must give atoi's value and strtol's end; no digit gives 0 at the start.
::testing::AssertionResult ReadsAsAtoi(const std::string& text) {
    char* expectedEnd = nullptr;
    const long wide = strtol(text.c_str(), &expectedEnd, 10);
    if (wide < INT32_MIN || wide > INT32_MAX) {
        return ::testing::AssertionFailure() << "\"" << Printable(text) << "\" is out of range";
    }
    const char* end = nullptr;
    bool overflowed = true;
    const int32_t value = kel::ReadInt32(text.c_str(), &end, &overflowed);
    const int expected = atoi(text.c_str());
    const ptrdiff_t expectedLength = expectedEnd - text.c_str();
    if (value == expected && end - text.c_str() == expectedLength && !overflowed &&
        kel::ReadInt32(text.c_str()) == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "\"" << Printable(text) << "\": ReadInt32 gives " << value << " ending at "
           << (end - text.c_str()) << (overflowed ? " overflowed" : "") << "; atoi gives "
           << expected << ", strtol ends at " << expectedLength;
}

TEST(NumberText, ReadInt32MatchesAtoiInRange) {
    // clang-format off
    static const char* const kTexts[] = {
            "0", "-0", "+0", "7", "-7", "+7", "170", " \t\n\v\f\r42", "  -42x", "3<",
            "00000000000000000000000000012", "-0000000000000000002147483648",
            "2147483647", "-2147483647", "-2147483648",
            "12abc", "1e5", "1.9", "-1.9", "0x1A", "1 2", "1,2",
            "", " ", "-", "+", "+-1", "-+1", "- 1", "--1", "abc", ".5", "\2401", "\2051"};
    // clang-format on
    for (const char* text : kTexts) EXPECT_TRUE(ReadsAsAtoi(text));

    Rng rng(0x5eed0005);
    std::string s;
    size_t failed = 0;
    for (int n = 0; n < 100000; ++n) {
        const int64_t value = rng.OneIn(2) ? static_cast<int32_t>(static_cast<uint32_t>(rng.Next()))
                                           : rng.Between(-2000, 2000);
        s.clear();
        AppendBlanks(rng, s);
        if (value >= 0 && rng.OneIn(4)) s += '+';
        if (value < 0) s += '-';
        if (rng.OneIn(8)) s += std::string(static_cast<size_t>(rng.Between(1, 12)), '0');
        s += std::to_string(value < 0 ? -value : value);
        AppendTail(rng, s);
        ::testing::AssertionResult result = ReadsAsAtoi(s);
        if (!result && ++failed <= 10) ADD_FAILURE() << result.message();
    }
    EXPECT_EQ(failed, 0u);
}

TEST(NumberText, ReadInt32SaturatesOutOfRange) {
    static const IntCase kCases[] = {
            {"99999999999", INT32_MAX, 11, true},
            {"-99999999999", INT32_MIN, 12, true},
            {"2147483648", INT32_MAX, 10, true},
            {"+2147483648", INT32_MAX, 11, true},
            {"2147483647", INT32_MAX, 10, false},
            {"-2147483648", INT32_MIN, 11, false},
            {"-2147483649", INT32_MIN, 11, true},
            {"0000000000002147483647", INT32_MAX, 22, false},
            {"4294967296", INT32_MAX, 10, true},  // wraps to 0 in 32 bits
            {"4294967297", INT32_MAX, 10, true},
            {"18446744073709551617", INT32_MAX, 20, true},  // wraps to 1 in 64 bits
            {" -99999999999999999999999999999999x", INT32_MIN, 34, true},
            {"", 0, 0, false},
            {"  -", 0, 0, false},
            {"+ 1", 0, 0, false},
    };
    for (const IntCase& c : kCases) {
        const char* end = nullptr;
        bool overflowed = !c.overflowed;
        EXPECT_EQ(kel::ReadInt32(c.text, &end, &overflowed), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.length) << c.text;
        EXPECT_EQ(overflowed, c.overflowed) << c.text;
    }
}

}  // namespace
