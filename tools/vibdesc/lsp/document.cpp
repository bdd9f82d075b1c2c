/*
 * Turns an open document's text into lint diagnostics and translates between byte offsets and LSP
 * positions. Update has to run first, with the document's uri and name already set: it fills the
 * parsed text, the line starts and the diagnostics, which the other functions taking a Document
 * only read. Going out, a diagnostic becomes a byte offset, then a range of bytes, then two line
 * and character pairs. OffsetOf goes the other way, for positions sent by the editor. Offsets past
 * the text are clamped rather than refused.
 */
#include "lsp/document.h"

#include <algorithm>
#include <utility>

#include "lint/check_table.h"
#include "lint/settings.h"

namespace vibdesc {
namespace {

// Bytes of 0x80 and above count as word bytes, so a range that DiagnosticRange extends does not
// stop inside a UTF-8 character.
bool IsWordByte(char c) {
    return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '"' ||
             c == '\'' || c == '=' || c == ',' || c == '/');
}

// Lines as LSP ends them: at LF, at CR LF, and at a CR alone, which an editor shows as a line
// end too.
std::vector<std::size_t> LspLineStarts(const std::string& text) {
    // Starts with 0, so even an empty text has one line.
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a CR LF is passed over and its LF starts the line: "a\r\nb\rc" gives 0, 3 and
        // 5.
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
            starts.push_back(i + 1);
        }
    }
    return starts;
}

// The end of a line's own bytes, before what ends it.
std::size_t LineEnd(const Document& document, std::size_t line) {
    const std::string& text = document.parsed.text;
    if (line + 1 >= document.lines.size()) return text.size();
    const std::size_t start = document.lines[line];
    std::size_t end = document.lines[line + 1];
    // LF goes before CR, so CR LF loses both bytes and a lone CR or LF one. The tests against
    // start keep an empty line from reaching back into the line before it.
    if (end > start && text[end - 1] == '\n') --end;
    if (end > start && text[end - 1] == '\r') --end;
    return end;
}

// Lint's own line and column (LF, CR LF or a lone CR end its lines) as a byte.
std::size_t LintOffset(const ParsedFile& file, long line, long column) {
    if (file.lineStarts.empty()) return 0;
    // Lint counts from 1. Raising smaller values to 1 before the cast keeps the unsigned
    // subtraction from wrapping.
    const std::size_t index =
            std::min(static_cast<std::size_t>(std::max(1L, line) - 1), file.lineStarts.size() - 1);
    const std::size_t end =
            index + 1 < file.lineStarts.size() ? file.lineStarts[index + 1] - 1 : file.text.size();
    return std::min(file.lineStarts[index] + static_cast<std::size_t>(std::max(1L, column) - 1),
                    end);
}

}  // namespace

std::string PathOfUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return "";
    std::string path;
    for (std::size_t i = scheme.size(); i < uri.size(); ++i) {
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

void Update(Document& document, std::string text, const ConfigLookup& settings) {
    document.parsed = ParsedFile();
    document.diagnostics.clear();
    document.unreadable.clear();
    // Lint reads the text as it reads a file of its bytes, so that what lint refuses (a binary
    // file, no bytes) is refused here in its words.
    if (LintBytes(std::move(text), document.name, document.parsed, document.diagnostics,
                  document.unreadable)) {
        document.lines = document.parsed.lineStarts;  // lint ends its lines where LSP does
        const DiagnosticFilter filter = FilterOf(settings.config);
        // Only a file is left out: the name of a document that is none is no path.
        const std::string path = PathOfUri(document.uri);
        const bool excluded = !path.empty() && !ExcludedBy(settings.config, path).empty();
        std::vector<Diagnostic> kept;
        for (Diagnostic& d : document.diagnostics) {
            // One configuration error is enough to drop all of lint's own findings; the loop below
            // then reports the errors instead.
            if (settings.errors.empty() && !excluded && Configure(filter, d)) {
                kept.push_back(std::move(d));
            }
        }
        for (const std::string& error : settings.errors) {
            Diagnostic refused;
            refused.where.offset = 0;
            refused.check = "config";
            refused.message = error;
            kept.push_back(refused);
        }
        document.diagnostics = std::move(kept);
        return;
    }
    // The text was moved into LintBytes, so it is taken back from parsed before the next line
    // resets that.
    text = std::move(document.parsed.text);
    document.parsed = ParsedFile();
    document.parsed.name = document.name;
    document.parsed.text = std::move(text);
    document.parsed.lineStarts = {0};
    document.lines = LspLineStarts(document.parsed.text);
    Diagnostic refused;
    refused.where.offset = 0;
    refused.check = "unreadable";
    refused.message = document.unreadable;
    document.diagnostics = {refused};
}

std::size_t LineOf(const Document& document, std::size_t offset) {
    const auto next = std::upper_bound(document.lines.begin(), document.lines.end(), offset);
    return next == document.lines.begin()
                   ? 0
                   : static_cast<std::size_t>(next - document.lines.begin()) - 1;
}

std::size_t LineStart(const Document& document, std::size_t line) {
    if (document.lines.empty()) return 0;
    return document.lines[std::min(line, document.lines.size() - 1)];
}

std::string LineEndAt(const Document& document, std::size_t line) {
    const std::string& text = document.parsed.text;
    for (std::size_t l = line + 1; l-- > 0;) {
        if (l + 1 < document.lines.size()) {
            const std::size_t end = LineEnd(document, l);
            return text.substr(end, document.lines[l + 1] - end);
        }
    }
    return "\n";
}

Json PositionOf(const Document& document, std::size_t offset) {
    const std::string& text = document.parsed.text;
    offset = std::min(offset, text.size());
    const std::size_t line = LineOf(document, offset);
    // An offset within the line end itself, such as the LF of a CR LF, is reported as the end of
    // the line's text.
    const std::size_t end = std::min(offset, LineEnd(document, line));
    std::size_t units = 0;
    for (std::size_t i = LineStart(document, line); i < end; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        // In "a😀b" the "b" is byte 5 and character 1 + 2 = 3.
        units += byte >= 0xF0 ? 2 : 1;        // beyond the BMP: a surrogate pair
    }
    // Built key by key: an initializer list copies each value it is given.
    Json position = Json::object();
    position["line"] = line;
    position["character"] = units;
    return position;
}

std::size_t OffsetOf(const Document& document, const Json& position) {
    const std::string& text = document.parsed.text;
    const long line = position.value("line", 0L);
    const long character = position.value("character", 0L);
    if (line < 0 || document.lines.empty()) return 0;
    if (static_cast<std::size_t>(line) >= document.lines.size()) return text.size();
    const std::size_t end = LineEnd(document, static_cast<std::size_t>(line));
    std::size_t at = LineStart(document, static_cast<std::size_t>(line));
    long units = 0;
    // Steps over whole characters, so a position between the two halves of a surrogate pair lands
    // after that character. A character count past the line's text stops at its end, and a
    // negative one at its start.
    while (at < end && units < character) {
        const auto byte = static_cast<unsigned char>(text[at]);
        units += byte >= 0xF0 ? 2 : 1;
        ++at;
        while (at < end && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

std::size_t DiagnosticOffset(const Document& document, const Diagnostic& diagnostic) {
    const ParsedFile& file = document.parsed;
    // The byte offset is preferred; line and column serve only when it is unknown.
    if (diagnostic.where.offset != Location::kUnknown) {
        return std::min(static_cast<std::size_t>(diagnostic.where.offset), file.text.size());
    }
    return LintOffset(file, diagnostic.where.line, diagnostic.where.column);
}

Json DiagnosticRange(const Document& document, const Diagnostic& diagnostic) {
    const std::size_t begin = DiagnosticOffset(document, diagnostic);
    std::size_t end = begin;
    const std::string& text = document.parsed.text;
    // '<' is no word byte, so it is taken separately: a diagnostic at "<F0>" covers "<F0".
    if (end < text.size() && text[end] == '<') ++end;
    while (end < text.size() && IsWordByte(text[end])) ++end;
    // At a blank or quote, say, one byte is covered so that there is something to underline; at a
    // line end or the end of the text the range stays empty.
    if (end == begin && end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    Json range = Json::object();
    range["start"] = PositionOf(document, begin);
    range["end"] = PositionOf(document, end);
    return range;
}

Json DiagnosticsParams(const Document& document) {
    Json list = Json::array();
    // Json has no reserve of its own, hence the reference to the array beneath it.
    list.get_ref<Json::array_t&>().reserve(document.diagnostics.size());
    for (const Diagnostic& d : document.diagnostics) {
        Json diagnostic = Json::object();
        diagnostic["range"] = DiagnosticRange(document, d);
        // LSP's numbers: 1 is an error, 2 a warning.
        diagnostic["severity"] = d.severity == Severity::kError ? 1 : 2;
        diagnostic["code"] = d.check;
        diagnostic["source"] = "vibdesc lint";
        diagnostic["message"] = d.message;
        list.push_back(std::move(diagnostic));
    }
    Json params = Json::object();
    params["uri"] = document.uri;
    // Tells the client which version of the text these diagnostics belong to.
    params["version"] = document.version;
    params["diagnostics"] = std::move(list);
    return params;
}

}  // namespace vibdesc
