#include "fmt_check.h"

#include <libxml/entities.h>
#include <libxml/hash.h>

#include <algorithm>
#include <cstring>

#include "fmt/format_file.h"
#include "fmt/same_reading.h"
#include "lint/source.h"
#include "memory_file.h"

namespace kel_fuzz {
namespace {

bool Parse(const std::string& path, vibdesc::ParsedFile& parsed, std::string& failure) {
    std::string ioError;
    if (vibdesc::ParseDescriptionFile(path, parsed, ioError)) return true;
    failure = "fmt could not read a readable file: " + ioError;
    return false;
}

struct EntitySizes {
    std::size_t largest = 0;
    bool nested = false;  // an entity's text refers to another
};

void Measure(void* entity, void* sizes, const xmlChar*) {
    const auto* e = static_cast<const xmlEntity*>(entity);
    auto* out = static_cast<EntitySizes*>(sizes);
    if (e->content == nullptr) return;
    const std::size_t length = static_cast<std::size_t>(xmlStrlen(e->content));
    out->largest = std::max(out->largest, length);
    if (std::memchr(e->content, '&', length) != nullptr) out->nested = true;
}

// Inputs whose entities the library expands to megabytes take it seconds to read under the
// fuzzer's instrumentation, and fmt reads each input twice; every element that holds a reference
// is copied as written, so such inputs teach the layout nothing.
bool ExpandsFar(const vibdesc::ParsedFile& parsed) {
    const xmlDtd* dtd = parsed.doc != nullptr ? parsed.doc->intSubset : nullptr;
    if (dtd == nullptr || dtd->entities == nullptr) return false;
    EntitySizes sizes;
    xmlHashScan(static_cast<xmlHashTablePtr>(dtd->entities), Measure, &sizes);
    const auto references =
            static_cast<std::size_t>(std::count(parsed.text.begin(), parsed.text.end(), '&'));
    return sizes.nested || references * sizes.largest > (std::size_t{1} << 20);
}

}  // namespace

std::string CheckFormatFile(const uint8_t* data, size_t size, bool* formatted, bool everyInput,
                            const vibdesc::LayoutStyle& style) {
    if (formatted != nullptr) *formatted = false;
    const MemoryFile file(data, size);
    if (!file.written()) return "";  // the machine's trouble, not the input's
    vibdesc::ParsedFile parsed;
    std::string failure;
    if (!Parse(file.path(), parsed, failure)) return failure;
    if (!everyInput && ExpandsFar(parsed)) return "";
    // fmt reads the file and its layout with the library and compares the readings, records and
    // log lines, before it gives a layout: a difference is its fault.
    const vibdesc::Formatted once = vibdesc::FormatFile(parsed, style);
    if (once.outcome == vibdesc::FmtOutcome::kFault) return "fmt: " + once.why;

    // Refused exactly when the library does not read the file to its end. (fmt's own reading
    // serves: a third reading would make the slowest inputs, those that expand entities to the
    // library's limit, slower than the fuzzer allows. A file that is its own layout fmt does not
    // read with the library, and that reading is made here.)
    bool readToEnd = parsed.doc != nullptr && once.readToEnd;
    if (parsed.doc != nullptr && !once.libraryRead) {
        vibdesc::MemoryText memory;
        vibdesc::Reading reading;
        if (!vibdesc::ReadText(memory, parsed.text, reading)) return "";
        readToEnd = reading.read.failure.empty() && !reading.read.stopped;
    }
    if (once.outcome == vibdesc::FmtOutcome::kRefused) {
        return readToEnd ? "fmt refused a file that the library reads to its end: " + once.why : "";
    }
    if (!readToEnd) return "fmt laid out a file that the library does not read to its end";

    // Laid out again, the layout stays as it is (and so reads the same once more).
    const std::string& text = once.layout.text;
    const MemoryFile again(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!again.written()) return "";
    vibdesc::ParsedFile reparsed;
    if (!Parse(again.path(), reparsed, failure)) return failure;
    if (!reparsed.doc) return "the layout is not well-formed";
    if (vibdesc::LayOut(reparsed, style).text != text) {
        return "laying out a laid-out file changes it";
    }
    if (formatted != nullptr) *formatted = true;
    return "";
}

}  // namespace kel_fuzz
