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

// FloatText's result for a finite value, found by trying 1 to 9 significant digits with snprintf
// and reading each back with strtof: the search behind FloatText where the standard library has
// no float to_chars, declared for the tests, which check it against to_chars where both exist.
// The C library must be in the "C" locale.
std::string ShortestFloatTextBySearch(float value);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_NUMBER_TEXT_H
