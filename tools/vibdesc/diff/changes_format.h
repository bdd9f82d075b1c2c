// How `vibdesc diff` writes the changes between two readings (core/record_diff.h): a line per
// change for people, a JSON array for programs.
#ifndef VIBDESC_DIFF_CHANGES_FORMAT_H
#define VIBDESC_DIFF_CHANGES_FORMAT_H

#include <string>
#include <vector>

#include "core/record_diff.h"

namespace vibdesc {

// "LABEL: text" lines, one per change.
std::string ChangesText(const std::vector<Change>& changes);

// A JSON array with one object per change, one per line: "path" (a JSON Pointer whose first
// token is the vibrator's label, then the record's members as `dump` names them), "vibrator",
// "occurrence", "change" ("changed", "added", "removed", "moved"), "oldIndex" and "newIndex" for
// a moved vibrator (its record's index in each reading, from 0), "old" and "new" for a scalar,
// "numbers" for a list, and "text", the change's line as the text format prints it.
std::string ChangesJson(const std::vector<Change>& changes);

}  // namespace vibdesc

#endif  // VIBDESC_DIFF_CHANGES_FORMAT_H
