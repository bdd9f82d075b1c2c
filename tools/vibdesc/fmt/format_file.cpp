#include "fmt/format_file.h"

#include "fmt/same_reading.h"

namespace vibdesc {

Formatted FormatFile(const ParsedFile& file, const LayoutStyle& style) {
    Formatted formatted;
    if (!file.doc) {
        formatted.why = "not a well-formed XML document";
        for (const XmlMessage& message : file.messages) {
            formatted.why +=
                    " (line " + std::to_string(message.where.line) + ": " + message.text + ")";
            break;
        }
        return formatted;
    }
    MemoryText memory;
    Reading original;
    if (!ReadText(memory, file.text, original)) {
        formatted.why = "cannot be copied into memory to be read";
        return formatted;
    }
    if (!original.read.failure.empty()) {
        formatted.why = original.read.failure;
        return formatted;
    }
    if (original.read.stopped) {
        formatted.why = std::string(kStoppedMessage) + " ('vibdesc lint' shows where)";
        return formatted;
    }
    formatted.readToEnd = true;
    formatted.layout = LayOut(file, style);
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

}  // namespace vibdesc
