#include "fmt_check.h"

#include "format_file.h"
#include "lint_source.h"
#include "memory_file.h"
#include "same_reading.h"

namespace kel_fuzz {
namespace {

bool Parse(const std::string& path, vibdesc::ParsedFile& parsed, std::string& failure) {
    std::string ioError;
    if (vibdesc::ParseDescriptionFile(path, parsed, ioError)) return true;
    failure = "fmt could not read a readable file: " + ioError;
    return false;
}

}  // namespace

std::string CheckFormatFile(const uint8_t* data, size_t size, bool* formatted) {
    if (formatted != nullptr) *formatted = false;
    const MemoryFile file(data, size);
    if (!file.written()) return "";  // the machine's trouble, not the input's
    vibdesc::ParsedFile parsed;
    std::string failure;
    if (!Parse(file.path(), parsed, failure)) return failure;
    const vibdesc::Formatted once = vibdesc::FormatFile(parsed);

    // The reading, taken here on its own, decides whether fmt may refuse.
    vibdesc::MemoryText memory;
    vibdesc::Reading original;
    if (!ReadText(memory, parsed.text, original)) return "";
    const bool readToEnd =
            parsed.doc != nullptr && original.read.failure == nullptr && !original.read.stopped;
    if (once.outcome == vibdesc::FmtOutcome::kFault) return "fmt: " + once.why;
    if (once.outcome == vibdesc::FmtOutcome::kRefused) {
        return readToEnd ? "fmt refused a file that the library reads to its end: " + once.why : "";
    }
    if (!readToEnd) return "fmt laid out a file that the library does not read to its end";

    const std::string& text = once.layout.text;
    vibdesc::Reading laidOut;
    if (!ReadText(memory, text, laidOut)) return "";
    const std::string difference = vibdesc::ReadingDifference(original, laidOut);
    if (!difference.empty()) return "the layout reads differently: " + difference;

    const MemoryFile again(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!again.written()) return "";
    vibdesc::ParsedFile reparsed;
    if (!Parse(again.path(), reparsed, failure)) return failure;
    const vibdesc::Formatted twice = vibdesc::FormatFile(reparsed);
    if (twice.outcome != vibdesc::FmtOutcome::kFormatted) {
        return "fmt does not lay out its own layout: " + twice.why;
    }
    if (twice.layout.text != text) return "laying out a laid-out file changes it";
    if (formatted != nullptr) *formatted = true;
    return "";
}

}  // namespace kel_fuzz
