#include "fmt/format_file.h"

#include "core/xml_reason.h"
#include "fmt/same_reading.h"
#include "reader/description_schema.h"
#include "reader/xml.h"

namespace vibdesc {
namespace {

// Why the library, reading the file of this parse, would not read it to its end: its reading
// needs a root element and stops at the first vibrator element without "TYPE". Empty when it
// reads it all.
std::string WhyNotReadToEnd(const ParsedFile& file) {
    const xmlNode* root = xmlDocGetRootElement(file.doc.get());
    if (root == nullptr) return "no root element";
    for (const xmlNode* child = root->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (!kel::AttributeText(child, kel::kAttributes[0].name)) {
            return std::string(kStoppedMessage) + " ('vibdesc lint' shows where)";
        }
    }
    return "";
}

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
    if (layout.text == file.text) {
        // A file that is its own layout reads as itself: a reading of each would prove nothing.
        // Whether the library reads it to its end, the parse tells, which is the library's own.
        formatted.why = WhyNotReadToEnd(file);
        if (!formatted.why.empty()) return formatted;
        formatted.readToEnd = true;
        formatted.layout = std::move(layout);
        formatted.outcome = FmtOutcome::kFormatted;
        return formatted;
    }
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
