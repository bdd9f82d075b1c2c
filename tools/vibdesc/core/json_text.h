// JSON texts that dump and diff write by hand, to keep their own layout.
#ifndef VIBDESC_CORE_JSON_TEXT_H
#define VIBDESC_CORE_JSON_TEXT_H

#include <string>
#include <utility>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// A JSON string; bytes that are not UTF-8 (a file name, say) become U+FFFD.
std::string JsonString(const std::string& text);

// A float as FloatText writes it; the non-finite ones, which JSON cannot hold, as the strings
// "inf", "-inf" and "nan".
std::string JsonNumber(float value);

// The record's members that hold one value, "type" to "descVer" in declared order, each named
// without its "m" and with its JSON text: the first members of `vibdesc dump --format json`,
// and the scalars that `vibdesc diff` compares.
std::vector<std::pair<const char*, std::string>> ScalarMembersJson(const KelVibratorDesc& desc);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_JSON_TEXT_H
