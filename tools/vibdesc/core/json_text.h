// JSON texts that dump and diff write by hand, to keep their own layout.
#ifndef VIBDESC_CORE_JSON_TEXT_H
#define VIBDESC_CORE_JSON_TEXT_H

#include <string>

namespace vibdesc {

// A JSON string; bytes that are not UTF-8 (a file name, say) become U+FFFD.
std::string JsonString(const std::string& text);

// A float as FloatText writes it; the non-finite ones, which JSON cannot hold, as the strings
// "inf", "-inf" and "nan".
std::string JsonNumber(float value);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_JSON_TEXT_H
