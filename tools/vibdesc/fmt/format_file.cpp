#include "fmt/format_file.h"

#include "core/xml_reason.h"
#include "fmt/same_reading.h"

namespace vibdesc {
namespace {

// `release`, when given, is `file`, whose tree is freed once the layout is made: the readings
// that follow then do not hold it too.
Formatted Format(const ParsedFile& file, const LayoutStyle& style, ParsedFile* release) {
    Formatted formatted;
    if (!file.doc) {
        // The fault that refuses the document; a warning may come before it.
        const XmlMessage* first = nullptr;
        for (const XmlMessage& message : file.messages) {
            if (first == nullptr || (message.fatal && !first->fatal)) first = &message;
            if (first->fatal) break;
        }
        formatted.why = first != nullptr ? NotWellFormed(first->where.line, first->text)
                                         : NotWellFormed(0, "");
        return formatted;
    }
    Layout layout = LayOut(file, style);
    // A file that is its own layout reads as itself, and a second reading would prove nothing.
    // Whether the library reads it to its end only the library's reading tells: its parse of the
    // file's bytes may stop where this tree's did not (a NUL behind the root, in an encoding that
    // libxml2 converts).
    const bool ownLayout = layout.text == file.text;
    if (release != nullptr) {
        release->doc.reset();
        release->spans = {};
    }
    MemoryText memory;
    Reading original;
    if (!ReadText(memory, file.text, original)) {
        formatted.why = "cannot be copied into memory to be read";
        return formatted;
    }
    formatted.libraryRead = true;
    if (!original.read.failure.empty()) {
        formatted.why = original.read.failure;
        return formatted;
    }
    if (original.read.stopped) {
        formatted.why = std::string(kStoppedMessage) + " ('vibdesc lint' shows where)";
        return formatted;
    }
    formatted.readToEnd = true;
    formatted.layout = std::move(layout);
    if (ownLayout) {
        formatted.outcome = FmtOutcome::kFormatted;
        return formatted;
    }
    Reading laidOut;
    if (!ReadText(memory, formatted.layout.text, laidOut)) {
        formatted.why = "cannot be copied into memory to be read";
        return formatted;
    }
    const std::string difference = ReadingDifference(original, laidOut);
    if (!difference.empty()) {
        formatted.outcome = FmtOutcome::kFault;
        formatted.why = "the new layout would change what the library reads (" + difference +
                        "); this is a fault of vibdesc fmt, please report it";
        return formatted;
    }
    formatted.outcome = FmtOutcome::kFormatted;
    return formatted;
}

}  // namespace

Formatted FormatFile(const ParsedFile& file, const LayoutStyle& style) {
    return Format(file, style, nullptr);
}

Formatted FormatFileFreeingTree(ParsedFile& file, const LayoutStyle& style) {
    return Format(file, style, &file);
}

}  // namespace vibdesc
