// Number readers shared by the description reader and the vibdesc tool.
//
// All are locale-free: they read as the C library does in the "C" locale, whatever locale the
// calling process has set. None allocates or writes anything but its results.
#ifndef KEL_READER_NUMBER_TEXT_H
#define KEL_READER_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kel {

// Reads the real number at the start of [first, last) exactly as (float)strtod_l(first, &end,
// C locale) would, where *last is a NUL (or any byte that cannot continue a number): leading C
// white space, an optional sign, a decimal or hexadecimal number, "inf", "infinity", "nan" or
// "nan(...)" in any case. The double is rounded once to float. Text without a leading number
// reads as 0 with *numberEnd == first; out of range gives an infinity, or a zero or subnormal.
// numberEnd may be null.
float ReadFloat(const char* first, const char* last, const char** numberEnd);

// The same for a NUL-terminated text.
inline float ReadFloat(const char* text) {
    return ReadFloat(text, text + std::strlen(text), nullptr);
}

// A comma-separated list of numbers: a text with n commas has n + 1 fields, and each field reads
// as the number at its start, as ReadFloat reads it (0 when there is none); the rest of the field
// is passed over. [text, last) must end in a NUL at `last` and hold no NUL before it.
//
// CountFields gives the number of fields; ReadFloatFields writes one float per field to `out`,
// which has room for them, and returns the end of what it wrote.
size_t CountFields(const char* text, const char* last);
float* ReadFloatFields(const char* text, const char* last, float* out);

// Reads an integer by atoi's rules (leading C white space, optional sign, decimal digits up to
// the first other byte; 0 when there is no digit), saturating at the int32_t range where atoi's
// result would be undefined. numberEnd, if not null, receives the end of the digits read, or
// `text` when there are none. If `overflowed` is not null it tells whether the value saturated.
int32_t ReadInt32(const char* text, const char** numberEnd = nullptr, bool* overflowed = nullptr);

}  // namespace kel

#endif  // KEL_READER_NUMBER_TEXT_H
