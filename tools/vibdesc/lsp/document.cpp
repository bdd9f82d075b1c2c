/*
 * Keeps an editor's document parsed and linted, and translates between byte offsets and LSP
 * positions. Update replaces the parse and the diagnostics together, so offsets in one match the
 * text in the other. DiagnosticsParams then turns each diagnostic into a byte range and that into
 * positions, using the line table of the same parse. The conversions clamp places outside the text
 * instead of failing.
 */
#include "lsp/document.h"

#include <algorithm>

#include "fmt/memory_text.h"
#include "lint/check_table.h"

namespace vibdesc {
namespace {

// Bytes of multi-byte UTF-8 characters count as word bytes, so a word's end never splits a
// character.
bool IsWordByte(char c) {
    return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '"' ||
             c == '\'' || c == '=' || c == ',' || c == '/');
}

// A line past the last one gives the start of the last line.
std::size_t LineStart(const ParsedFile& file, std::size_t line) {
    if (file.lineStarts.empty()) return 0;
    return file.lineStarts[std::min(line, file.lineStarts.size() - 1)];
}

// The offset of the line's '\n', or the text's size on the last line; a '\r' before the '\n' still
// belongs to the line.
std::size_t LineEnd(const ParsedFile& file, std::size_t line) {
    if (line + 1 < file.lineStarts.size()) return file.lineStarts[line + 1] - 1;
    return file.text.size();
}

}  // namespace

std::string PathOfUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return "";
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
        // "%20" becomes a space; a '%' without two hex digits after it is copied as it stands.
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(uri[i + 1]) &&
            std::isxdigit(uri[i + 2])) {
            path += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

void Update(Document& document, const std::string& text) {
    document.parsed = ParsedFile();
    document.diagnostics.clear();
    std::string error;
    document.readable = ParseDescriptionText(text, document.name, document.parsed, error);
    if (!document.readable) {
        // The text is kept although parsing failed, with one line start so that the table isn't
        // empty; the diagnostics stay empty.
        document.parsed.text = text;
        document.parsed.lineStarts = {0};
        return;
    }
    document.diagnostics = LintParsedFile(document.parsed);
}

Json PositionOf(const ParsedFile& file, std::size_t offset) {
    offset = std::min(offset, file.text.size());
    const auto next = std::upper_bound(file.lineStarts.begin(), file.lineStarts.end(), offset);
    const std::size_t line = next == file.lineStarts.begin()
                                     ? 0
                                     : static_cast<std::size_t>(next - file.lineStarts.begin()) - 1;
    std::size_t units = 0;
    for (std::size_t i = LineStart(file, line); i < offset; ++i) {
        const auto byte = static_cast<unsigned char>(file.text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        units += byte >= 0xF0 ? 2 : 1;        // beyond the BMP: a surrogate pair
    }
    return {{"line", line}, {"character", units}};
}

std::size_t OffsetOf(const ParsedFile& file, const Json& position) {
    const long line = position.value("line", 0L);
    const long character = position.value("character", 0L);
    if (line < 0 || file.lineStarts.empty()) return 0;
    if (static_cast<std::size_t>(line) >= file.lineStarts.size()) return file.text.size();
    const std::size_t end = LineEnd(file, static_cast<std::size_t>(line));
    std::size_t at = LineStart(file, static_cast<std::size_t>(line));
    long units = 0;
    // Steps over whole characters: character 1 within a four-byte character, which is two units,
    // lands after it.
    while (at < end && units < character) {
        const auto byte = static_cast<unsigned char>(file.text[at]);
        units += byte >= 0xF0 ? 2 : 1;
        ++at;
        while (at < end && (static_cast<unsigned char>(file.text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

std::size_t DiagnosticOffset(const ParsedFile& file, const Diagnostic& diagnostic) {
    if (diagnostic.where.offset != Location::kUnknown) {
        return std::min(static_cast<std::size_t>(diagnostic.where.offset), file.text.size());
    }
    // Without an offset, line and column count from 1, the column in bytes; 0 is taken as 1.
    const std::size_t line = static_cast<std::size_t>(std::max(1L, diagnostic.where.line) - 1);
    const std::size_t start = LineStart(file, line);
    return std::min(start + static_cast<std::size_t>(std::max(1L, diagnostic.where.column) - 1),
                    LineEnd(file, line));
}

Json DiagnosticRange(const ParsedFile& file, const Diagnostic& diagnostic) {
    const std::size_t begin = DiagnosticOffset(file, diagnostic);
    std::size_t end = begin;
    const std::string& text = file.text;
    // '<' is no word byte, so it is stepped over first: at "<F0>" the range covers "<F0".
    if (end < text.size() && text[end] == '<') ++end;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    // Widens an empty range to one byte, a whole character since non-word bytes are ASCII; at a
    // line end or the text's end it stays empty.
    if (end == begin && end < text.size() && text[end] != '\n') ++end;
    return {{"start", PositionOf(file, begin)}, {"end", PositionOf(file, end)}};
}

Json DiagnosticsParams(const Document& document) {
    Json list = Json::array();
    for (const Diagnostic& d : document.diagnostics) {
        // LSP numbers an error 1 and a warning 2.
        list.push_back({{"range", DiagnosticRange(document.parsed, d)},
                        {"severity", d.severity == Severity::kError ? 1 : 2},
                        {"code", d.check},
                        {"source", "vibdesc lint"},
                        {"message", d.message}});
    }
    return {{"uri", document.uri}, {"version", document.version}, {"diagnostics", list}};
}

}  // namespace vibdesc
