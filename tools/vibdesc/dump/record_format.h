// How `vibdesc dump` writes records: JSON for programs, a summary for people. Both are pure
// functions of the record, independent of the process's locale; numbers as
// core/number_text.h writes them.
#ifndef VIBDESC_DUMP_RECORD_FORMAT_H
#define VIBDESC_DUMP_RECORD_FORMAT_H

#include <string>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// One record as a JSON object: "file", then the members without their "m" in declared order
// (mReserved, which the library never sets, left out); maps in their key order; non-finite
// numbers as the strings "inf", "-inf", "nan". Written at the given indent, without a trailing
// line feed. Strings that are not valid UTF-8 (a file name, say) have their bad bytes replaced by
// U+FFFD.
std::string RecordJson(const std::string& file, const KelVibratorDesc& desc, int indent);

// One record as a few indented lines for a person, `index` counting from 1 within its file.
std::string RecordText(const KelVibratorDesc& desc, size_t index);

}  // namespace vibdesc

#endif  // VIBDESC_DUMP_RECORD_FORMAT_H
