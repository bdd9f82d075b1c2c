// The one layout of `vibdesc fmt`: a parsed description file written out again with one
// indentation step, a vibrator's attributes in the order of the attribute table, number lists
// re-flowed with one separator style, and everything else as written. An element whose reading
// depends on how it is laid out is copied byte for byte instead, and named in `kept`.
#ifndef VIBDESC_FMT_LAYOUT_H
#define VIBDESC_FMT_LAYOUT_H

#include <cstddef>
#include <string>
#include <vector>

#include "core/config.h"
#include "lint/source.h"

namespace vibdesc {

inline constexpr std::size_t kFmtIndent = kDefaultFmtIndent;
inline constexpr std::size_t kFmtWidth = kDefaultFmtWidth;

// The spaces of one indentation step and the columns that lines are filled to (fmt.indent and
// fmt.width of a configuration).
struct LayoutStyle {
    std::size_t indent = kFmtIndent;
    std::size_t width = kFmtWidth;
};

// An element (or the whole file) copied as written, and why.
struct KeptAsWritten {
    Location where;
    std::string what;  // "<LRA>", or "the file"
    std::string why;
};

struct Layout {
    std::string text;
    std::vector<KeptAsWritten> kept;
};

// Lays out a file that has a document (file.doc is set).
Layout LayOut(const ParsedFile& file, const LayoutStyle& style = {});

}  // namespace vibdesc

#endif  // VIBDESC_FMT_LAYOUT_H
