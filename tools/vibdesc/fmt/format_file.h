// `vibdesc fmt` on one parsed file: refused when the library does not read it to its end, laid
// out otherwise, and the layout checked against the original by reading both.
#ifndef VIBDESC_FMT_FORMAT_FILE_H
#define VIBDESC_FMT_FORMAT_FILE_H

#include <string>

#include "fmt/layout.h"
#include "lint/source.h"

namespace vibdesc {

enum class FmtOutcome {
    kFormatted,
    kRefused,  // not well-formed, or not read to its end: left untouched
    kFault,    // the layout would read differently: a fault of fmt, and the file left untouched
};

struct Formatted {
    FmtOutcome outcome = FmtOutcome::kRefused;
    std::string why;         // for kRefused and kFault
    bool readToEnd = false;  // the library reads the file to its end
    // readToEnd is the verdict of the library's reading; where the file is its own layout, it is
    // the parse's alone, and the library did not read it.
    bool libraryRead = false;
    Layout layout;
};

Formatted FormatFile(const ParsedFile& file, const LayoutStyle& style = {});

// FormatFile of a file whose tree and node places are needed no more: they are freed once the
// layout is made, before the readings.
Formatted FormatFileFreeingTree(ParsedFile& file, const LayoutStyle& style = {});

}  // namespace vibdesc

#endif  // VIBDESC_FMT_FORMAT_FILE_H
