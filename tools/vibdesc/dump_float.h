// The search behind FloatText where the standard library has no float to_chars; declared for the
// tests, which check it against to_chars where both exist.
#ifndef VIBDESC_DUMP_FLOAT_H
#define VIBDESC_DUMP_FLOAT_H

#include <string>

namespace vibdesc {

// FloatText's result for a finite value, found by trying 1 to 9 significant digits with snprintf
// and reading each back with strtof. The C library must be in the "C" locale.
std::string ShortestFloatTextBySearch(float value);

}  // namespace vibdesc

#endif  // VIBDESC_DUMP_FLOAT_H
