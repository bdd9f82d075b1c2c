// The number texts, called directly.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <version>

#include "core/number_text.h"

namespace vibdesc {
namespace {

float FromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

struct FloatCase {
    float value;
    const char* text;
};

// Both the standard library's conversion and the search that stands in for it where there is
// none must give these texts.
TEST(FloatText, ShortestTextThatReadsBack) {
    const FloatCase cases[] = {
            {0.1f, "0.1"},
            {170.0f, "170"},
            {-0.5f, "-0.5"},
            {0.0f, "0"},
            {-0.0f, "-0"},
            {1e-3f, "0.001"},
            {0.95f, "0.95"},
            {8.2f, "8.2"},
            {1e-4f, "1e-04"},       // shorter than 0.0001
            {100000.0f, "1e+05"},   // shorter than 100000
            {123456.0f, "123456"},  // shorter than 1.23456e+05
            {1e10f, "1e+10"},
            {1073741824.0f, "1073741824"},  // 2^30: an integer prints all its digits
            {123456789.0f, "123456792"},    // the float nearest to 123456789
            {std::numeric_limits<float>::max(), "3.4028235e+38"},
            {std::numeric_limits<float>::min(), "1.1754944e-38"},
            {std::numeric_limits<float>::denorm_min(), "1e-45"},
            {FromBits(0x3f7fffff), "0.99999994"},  // the float below 1 needs eight digits
            // 2^-96: the nearest eight-digit decimal misses, the one above it reads back.
            {FromBits(0x0f800000), "1.2621775e-29"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(FloatText(c.value), c.text);
        EXPECT_EQ(ShortestFloatTextBySearch(c.value), c.text);
    }
}

TEST(FloatText, NonFiniteValuesAreNamed) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FloatText(kInf), "inf");
    EXPECT_EQ(FloatText(-kInf), "-inf");
    EXPECT_EQ(FloatText(std::numeric_limits<float>::quiet_NaN()), "nan");
    EXPECT_EQ(FloatText(-std::numeric_limits<float>::quiet_NaN()), "nan");
}

// Every text reads back as the same float. Where the standard library converts floats itself,
// the search must agree with it text for text. The sample strides across all bit patterns and
// adds every power of two, where the gap below a float is half the gap above it.
TEST(FloatText, SearchAgreesWithTheStandardConversion) {
    std::vector<float> values;
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 65521) {
        values.push_back(FromBits(static_cast<uint32_t>(bits)));
    }
    for (uint32_t exponent = 0; exponent < 255; ++exponent) {
        values.push_back(FromBits(exponent << 23));
        values.push_back(FromBits(exponent << 23 | 1));
        values.push_back(FromBits((exponent << 23) - 1));
    }
    int checked = 0;
    for (const float value : values) {
        if (!std::isfinite(value)) continue;
        const std::string text = ShortestFloatTextBySearch(value);
        const float back = std::strtof(text.c_str(), nullptr);
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
        char buffer[32];
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
        ASSERT_EQ(text, std::string(buffer, result.ptr));
#endif
        ++checked;
    }
    EXPECT_GT(checked, 60000);
}

// The text that dump, diff and plot write is found by a search of its own for most floats and
// left to the standard conversion (or the search above) for the rest; every text must be that
// conversion's, byte for byte. The values: a stride across all bit patterns, each power of two
// and its neighbours (the gap below is half the gap above), the edges of the search's range
// (2^-27, 2^24), the whole numbers up to 2^17 and the short decimals that samples are.
TEST(FloatText, WrittenTextIsTheStandardConversions) {
    std::vector<float> values;
    for (uint64_t bits = 0; bits <= 0xffffffffu; bits += 4093) {
        values.push_back(FromBits(static_cast<uint32_t>(bits)));
    }
    for (uint32_t exponent = 1; exponent < 255; ++exponent) {
        for (int32_t step = -3; step <= 3; ++step) {
            values.push_back(FromBits((exponent << 23) + static_cast<uint32_t>(step)));
        }
    }
    for (const float edge : {0x1p-27f, 0x1p24f, 0x1p23f, 1e-8f, 1e-4f, 0.1f, 1.0f, 1e7f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &edge, sizeof bits);
        for (uint32_t k = bits - 64; k <= bits + 64; ++k) values.push_back(FromBits(k));
    }
    for (int whole = 0; whole <= (1 << 17); ++whole) values.push_back(static_cast<float>(whole));
    for (int k = -20000; k <= 20000; ++k) {
        values.push_back(static_cast<float>(k) / 10000.0f);
        values.push_back(static_cast<float>(k) * 1e-7f);
    }
    for (const float value : values) {
        if (!std::isfinite(value)) continue;
        for (const float signedValue : {value, -value}) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
            char buffer[32];
            const std::to_chars_result result =
                    std::to_chars(buffer, buffer + sizeof buffer, signedValue);
            const std::string expected(buffer, result.ptr);
#else
            const std::string expected = ShortestFloatTextBySearch(signedValue);
#endif
            char written[kFloatTextSize];
            char* end = WriteFloatText(written, signedValue);
            ASSERT_EQ(std::string(written, end), expected) << signedValue;
        }
    }
    std::string out = "[";
    AppendFloatText(out, -0.0f);
    AppendFloatText(out, std::numeric_limits<float>::quiet_NaN());
    AppendFloatText(out, -std::numeric_limits<float>::infinity());
    AppendFloatText(out, 0.8734f);
    EXPECT_EQ(out, "[-0nan-inf0.8734");
}

// The difference that diff and plot --compare show.
TEST(DifferenceText, IsThatOfTheNumbersAsDumpPrintsThem) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float a, b;
        const char* text;
    } cases[] = {
            {0.5f, 0.531f, "0.031"},
            {0.531f, 0.5f, "0.031"},
            {0.1f, 0.3f, "0.2"},
            {-1.5f, 2.25f, "3.75"},
            {170, 172, "2"},
            {1e-45f, 0, "1e-45"},
            {16777216, 1e-7f, "16777216"},
            {3e38f, -3e38f, "inf"},
            {inf, 1, "inf"},
            {inf, -inf, "inf"},
            {nan, 0, "nan"},
            {nan, nan, "0"},
            {0.0f, -0.0f, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        EXPECT_EQ(DifferenceText(c.a, c.b), c.text);
    }
}

}  // namespace
}  // namespace vibdesc
