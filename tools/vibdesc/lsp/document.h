// One document open in the editor: its text, parsed as the library parses it, lint's diagnostics
// of it, and the conversions between LSP's positions (line, UTF-16 unit) and the text's bytes.
#ifndef VIBDESC_LSP_DOCUMENT_H
#define VIBDESC_LSP_DOCUMENT_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include "core/config.h"
#include "lint/checks.h"
#include "lint/source.h"

namespace vibdesc {

using Json = nlohmann::json;

struct Document {
    std::string uri;
    std::string name;  // the path of a file: URI, else the URI
    long version = 0;
    ParsedFile parsed;  // parsed.text is the document's text
    // Where each line starts as LSP counts lines, which LF, CR LF and a lone CR end alike (as
    // lint's parsed.lineStarts, of a text that lint reads).
    std::vector<std::size_t> lines;
    std::string unreadable;  // why lint refuses the text, as it would a file of it; or empty
    std::vector<Diagnostic> diagnostics;
};

// Sets the text and lints it as `vibdesc lint` lints a file of that text under `settings`, the
// document's configuration: a text that lint refuses has one diagnostic, lint's "unreadable", at
// its start; a configuration that is refused has one "config" diagnostic there for each of its
// faults, and no other; a document that the configuration leaves out has none.
void Update(Document& document, std::string text, const ConfigLookup& settings = {});

// LSP's position of byte `offset`: {"line", "character"}, the character in UTF-16 units.
Json PositionOf(const Document& document, std::size_t offset);

// The byte of an LSP position, clamped to its line (and the text).
std::size_t OffsetOf(const Document& document, const Json& position);

// The line end that ends `line` (the one before it at the last line, or LF): what a line that
// an edit adds there ends with.
std::string LineEndAt(const Document& document, std::size_t line);

// The line of byte `offset`, as LSP counts lines.
std::size_t LineOf(const Document& document, std::size_t offset);

// Where a line starts, as LSP counts lines.
std::size_t LineStart(const Document& document, std::size_t line);

// The byte where a diagnostic stands, and the end of the word there (at least one character).
std::size_t DiagnosticOffset(const Document& document, const Diagnostic& diagnostic);
Json DiagnosticRange(const Document& document, const Diagnostic& diagnostic);

// textDocument/publishDiagnostics's params.
Json DiagnosticsParams(const Document& document);

// The path of a file: URI, percent-escapes decoded; empty for another scheme.
std::string PathOfUri(const std::string& uri);

}  // namespace vibdesc

#endif  // VIBDESC_LSP_DOCUMENT_H
