// Numbers as the tool writes them, in every command: pure functions of the value, independent of
// the process's locale.
#ifndef VIBDESC_CORE_NUMBER_TEXT_H
#define VIBDESC_CORE_NUMBER_TEXT_H

#include <string>

namespace vibdesc {

// The shortest decimal text that strtof reads back as exactly `value` ("0.1", "170", "1e-05",
// "-0"), in the fixed or exponent form, whichever is shorter. Non-finite values give "inf",
// "-inf" and "nan" (any NaN).
std::string FloatText(float value);

// Room for any FloatText ("-1.17549435e-38" and its like) and for the blocks in which it is
// written.
inline constexpr int kFloatTextSize = 32;

// FloatText's text at `out`, which has room for kFloatTextSize bytes; returns its end. The form
// for the millions of numbers that dump, diff and plot write.
char* WriteFloatText(char* out, float value);

// FloatText's text after the end of `out`.
void AppendFloatText(std::string& out, float value);

// FloatText's result for a finite value, found by trying 1 to 9 significant digits with snprintf
// and reading each back with strtof: the search behind FloatText where the standard library has
// no float to_chars, declared for the tests, which check it against to_chars where both exist.
// The C library must be in the "C" locale.
std::string ShortestFloatTextBySearch(float value);

// |b - a| of two finite floats' shortest texts (FloatText), exactly, as "DIGITSe-EXPONENT"
// ("31e-3"), which strtod reads; "0" when they are the same.
std::string ExactDifference(float a, float b);

// |b - a| as `dump` prints a float: the difference of the two numbers' shortest texts, so that
// 0.5 and 0.531 differ by "0.031" rather than by their binary values' 0.031000018. "inf" when
// one is infinite, "nan" when one is NaN (and they are not the same).
std::string DifferenceText(float a, float b);

// A number for people: whole numbers in plain digits ("600000", where the shortest text would be
// "6e+05"), others in the shortest text that reads back to the same float.
std::string NumberText(float value);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_NUMBER_TEXT_H
