// The unified diff that `vibdesc fmt --check` prints, in time and memory that grow with the texts
// rather than with the product of their lengths.
#ifndef VIBDESC_FMT_LINE_DIFF_H
#define VIBDESC_FMT_LINE_DIFF_H

#include <functional>
#include <string>
#include <string_view>

namespace vibdesc {

// The hunks of a unified diff from `before` to `after`, lines split at LF, with three lines of
// context ("@@ -a,b +c,d @@" and the lines behind it), without the two header lines. Empty when
// the texts have the same lines.
//
// Where the edit is small enough to be searched in full (the product of the number of lines
// deleted and the lines of both texts within a few million), the hunks are those of a shortest
// edit script found by Wu, Manber and Myers' O(NP) search, ties broken as that search breaks them,
// so that a diff once printed is printed again byte for byte. Beyond that the lines that cannot
// match are set aside, lines unique to both texts anchor the rest, and each part between
// anchors is searched within a budget of its own size: a short edit script, not always the
// shortest.
std::string UnifiedHunks(std::string_view before, std::string_view after);

// The same hunks handed to `write` piece by piece, up to the first piece that it refuses.
using HunkWriter = std::function<bool(std::string_view)>;
void WriteUnifiedHunks(std::string_view before, std::string_view after, const HunkWriter& write);

}  // namespace vibdesc

#endif  // VIBDESC_FMT_LINE_DIFF_H
