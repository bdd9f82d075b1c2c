// lint's text format: "file:line:col: severity: message [check]", one line each, in colour for a
// terminal, with --show-source the file's line and a caret under each.
#include <string_view>

#include "lint/formats.h"

namespace vibdesc {
namespace {

// Line `number` (from 1) of `text`, without its line end: LF, CR LF or a lone CR, as lint counts
// lines.
std::string_view LineOf(const std::string& text, long number) {
    const auto endOf = [&text](size_t from) {
        const size_t end = text.find_first_of("\r\n", from);
        return end == std::string::npos ? text.size() : end;
    };
    size_t begin = 0;
    for (long line = 1; line < number; ++line) {
        begin = endOf(begin);
        if (begin == text.size()) return {};
        begin += text.compare(begin, 2, "\r\n") == 0 ? 2 : 1;
    }
    return std::string_view(text).substr(begin, endOf(begin) - begin);
}

// "   3 | <v TYPE=...>" and "     |     ^" under the column in characters; tabs kept, so that the
// caret stands where a terminal shows the column, control characters as '?', never raw.
std::string SourceLines(const std::string& text, const Location& where, const char* caretColour,
                        const char* reset) {
    const std::string_view line = LineOf(text, where.line);
    const std::string number = std::to_string(where.line);
    std::string shown;
    std::string under;
    long characters = 0;
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        const bool starts = (u & 0xC0) != 0x80;  // not a UTF-8 continuation byte
        if (starts) ++characters;
        shown += c == '\t' ? '\t' : (u < 0x20 || u == 0x7f) ? '?' : c;
        if (starts && characters < where.characterColumn) under += c == '\t' ? '\t' : ' ';
    }
    const std::string gutter(number.size() + 1, ' ');
    return " " + number + " | " + shown + "\n" + gutter + " | " + under + caretColour + "^" +
           reset + "\n";
}

}  // namespace

std::string TextFormat(const std::vector<FileReport>& files, bool colour, bool showSource) {
    const char* bold = colour ? "\033[1m" : "";
    const char* reset = colour ? "\033[m" : "";
    std::string out;
    for (const FileReport& file : files) {
        const std::string name = OneLine(file.name);
        for (const Diagnostic& d : file.diagnostics) {
            const char* kind = !colour                          ? ""
                               : d.severity == Severity::kError ? "\033[1;31m"
                                                                : "\033[1;35m";
            out += bold + name + ":" + std::to_string(d.where.line) + ":" +
                   std::to_string(d.where.column) + ":" + reset + " " + kind +
                   SeverityName(d.severity) + ":" + reset + " " + OneLine(d.message) + " [" + kind +
                   d.check + reset + "]\n";
            if (showSource && d.where.line > 0 && !file.text.empty()) {
                out += SourceLines(file.text, d.where, colour ? "\033[1;32m" : "", reset);
            }
        }
    }
    return out;
}

}  // namespace vibdesc
