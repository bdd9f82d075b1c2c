// One document open in the editor: its text, parsed as the library parses it, lint's diagnostics
// of it, and the conversions between LSP's positions (line, UTF-16 unit) and the text's bytes.
#ifndef VIBDESC_LSP_DOCUMENT_H
#define VIBDESC_LSP_DOCUMENT_H

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

#include "lint/checks.h"
#include "lint/source.h"

namespace vibdesc {

using Json = nlohmann::json;

struct Document {
    std::string uri;
    std::string name;  // the path of a file: URI, else the URI
    long version = 0;
    ParsedFile parsed;  // parsed.text is the document's text
    bool readable = true;
    std::vector<Diagnostic> diagnostics;
};

// Sets the text and lints it as `vibdesc lint` lints a file of that text.
void Update(Document& document, const std::string& text);

// LSP's position of byte `offset`: {"line", "character"}, the character in UTF-16 units.
Json PositionOf(const ParsedFile& file, std::size_t offset);

// The byte of an LSP position, clamped to its line (and the text).
std::size_t OffsetOf(const ParsedFile& file, const Json& position);

// The byte where a diagnostic stands, and the end of the word there (at least one character).
std::size_t DiagnosticOffset(const ParsedFile& file, const Diagnostic& diagnostic);
Json DiagnosticRange(const ParsedFile& file, const Diagnostic& diagnostic);

// textDocument/publishDiagnostics's params.
Json DiagnosticsParams(const Document& document);

// The path of a file: URI, percent-escapes decoded; empty for another scheme.
std::string PathOfUri(const std::string& uri);

}  // namespace vibdesc

#endif  // VIBDESC_LSP_DOCUMENT_H
