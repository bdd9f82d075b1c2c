// How `vibdesc dump` writes records: JSON for programs, a summary for people. Both are pure
// functions of the record, independent of the process's locale; numbers as
// core/number_text.h writes them.
#ifndef VIBDESC_DUMP_RECORD_FORMAT_H
#define VIBDESC_DUMP_RECORD_FORMAT_H

#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// One record as a JSON object: "file", then the members without their "m" in declared order
// (mReserved, which the library never sets, left out); maps in their key order; non-finite
// numbers as the strings "inf", "-inf", "nan". Written at the given indent, without a trailing
// line feed. Strings that are not valid UTF-8 (a file name, say) have their bad bytes replaced by
// U+FFFD.
std::string RecordJson(const std::string& file, const KelVibratorDesc& desc, int indent);

// One record as indented lines for a person and for a review's diff, `index` counting from 1
// within its file: the header, the tables, and each wave's sample count, digest and samples, so
// that a removed or changed sample shows.
std::string RecordText(const KelVibratorDesc& desc, size_t index);

// Eight hexadecimal digits that change with any sample of the wave, its count included.
std::string SamplesDigest(const std::vector<float>& samples);

}  // namespace vibdesc

#endif  // VIBDESC_DUMP_RECORD_FORMAT_H
