#include "lint_output.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vibdesc {
namespace {

using Json = nlohmann::ordered_json;

// Bytes that are not UTF-8 (in a file name, say) become U+FFFD rather than an exception.
std::string Dump(const Json& json) {
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Line `number` (from 1) of `text`, without its line end.
std::string_view LineOf(const std::string& text, long number) {
    size_t begin = 0;
    for (long line = 1; line < number; ++line) {
        begin = text.find('\n', begin);
        if (begin == std::string::npos) return {};
        ++begin;
    }
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    return std::string_view(text).substr(begin, end - begin);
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

std::string Text(const std::vector<FileReport>& files, bool colour, bool showSource) {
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

std::string JsonArray(const std::vector<FileReport>& files) {
    Json all = Json::array();
    for (const FileReport& file : files) {
        if (!file.read) {
            // Not a check's finding: the file was not there to check. Line 0: no line of it.
            all.push_back({{"file", file.name},
                           {"line", 0},
                           {"column", 0},
                           {"severity", "error"},
                           {"message", file.ioError},
                           {"check", "unreadable"}});
        }
        for (const Diagnostic& d : file.diagnostics) {
            all.push_back({{"file", file.name},
                           {"line", d.where.line},
                           {"column", d.where.column},
                           {"severity", SeverityName(d.severity)},
                           {"message", d.message},
                           {"check", d.check}});
        }
    }
    return Dump(all);
}

// Workflow commands end at a line end, and their properties at ',' and ':'.
std::string GithubEscape(const std::string& text, bool property) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            case ':':
                out += property ? "%3A" : ":";
                break;
            case ',':
                out += property ? "%2C" : ",";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string Github(const std::vector<FileReport>& files) {
    std::string out;
    for (const FileReport& file : files) {
        if (!file.read) {
            out += "::error file=" + GithubEscape(file.name, true) +
                   ",title=unreadable::" + GithubEscape(file.ioError, false) + "\n";
        }
        for (const Diagnostic& d : file.diagnostics) {
            out += std::string("::") + SeverityName(d.severity) +
                   " file=" + GithubEscape(file.name, true) +
                   ",line=" + std::to_string(d.where.line) +
                   ",col=" + std::to_string(d.where.column) +
                   ",title=" + GithubEscape(d.check, true) + "::" + GithubEscape(d.message, false) +
                   "\n";
        }
    }
    return out;
}

// A path as a URI's path: unreserved bytes and '/' as they are, the rest percent-encoded.
std::string UriPath(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            out += escaped;
        }
    }
    return out;
}

// A check's name as SARIF's friendly name of a rule: "no-number" is "NoNumber", and a name of one
// word, which may not read as its id, "SeparatorCheck".
std::string FriendlyName(const std::string& name) {
    std::string out;
    bool upper = true;
    for (const char c : name) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return name.find('-') == std::string::npos ? out + "Check" : out;
}

// Relative paths are relative to this base, the folder lint ran in, which the log names.
constexpr char kSourceRoot[] = "SRCROOT";

// Where a file is, as SARIF wants it: an absolute path as a file: URI, a relative one as a
// relative reference (no leading "./") from kSourceRoot, standard input by its name alone.
Json ArtifactOf(const std::string& name) {
    if (name == kStdinName) return {{"uri", UriPath(name)}};
    if (!name.empty() && name[0] == '/') return {{"uri", "file://" + UriPath(name)}};
    std::string relative = name;
    while (relative.rfind("./", 0) == 0) relative.erase(0, 2);
    return {{"uri", UriPath(relative)}, {"uriBaseId", kSourceRoot}};
}

// The folder lint runs in, as a file: URI ending in '/', or "" when it cannot be known.
std::string WorkingFolderUri() {
    std::string folder(4096, '\0');
    if (::getcwd(&folder[0], folder.size()) == nullptr) return "";
    folder.resize(std::strlen(folder.c_str()));
    if (folder.empty() || folder.back() != '/') folder += '/';
    return "file://" + UriPath(folder);
}

// Columns in characters (SARIF counts no bytes in a line), and the byte offset in the file, which
// is exact where the column is not.
Json Region(const Location& where) {
    Json region = {{"startLine", where.line}, {"startColumn", where.characterColumn}};
    if (where.offset != Location::kUnknown) region["byteOffset"] = where.offset;
    return region;
}

std::string Sarif(const std::vector<FileReport>& files) {
    Json rules = Json::array();
    for (std::size_t i = 0; i < kCheckCount; ++i) {
        const CheckInfo& check = kChecks[i];
        rules.push_back({{"id", check.name},
                         {"name", FriendlyName(check.name)},
                         {"shortDescription", {{"text", check.description}}},
                         {"helpUri", std::string(KEL_VIBDESC_DOCS_URI) + "#" + check.name},
                         {"defaultConfiguration", {{"level", SeverityName(check.severity)}}}});
    }
    Json results = Json::array();
    Json notifications = Json::array();
    for (const FileReport& file : files) {
        const Json artifact = ArtifactOf(file.name);
        if (!file.read) {
            notifications.push_back(
                    {{"level", "error"},
                     {"message", {{"text", file.name + ": " + file.ioError}}},
                     {"locations", {{{"physicalLocation", {{"artifactLocation", artifact}}}}}}});
            continue;
        }
        for (const Diagnostic& d : file.diagnostics) {
            results.push_back(
                    {{"ruleId", d.check},
                     {"ruleIndex", CheckIndex(d.check)},
                     {"level", SeverityName(d.severity)},
                     {"message", {{"text", d.message}}},
                     {"locations",
                      {{{"physicalLocation",
                         {{"artifactLocation", artifact}, {"region", Region(d.where)}}}}}}});
        }
    }
    Json invocation = {{"executionSuccessful", notifications.empty()}};
    if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
    const Json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                      {"version", "2.1.0"},
                      {"runs",
                       {{{"tool",
                          {{"driver",
                            {{"name", "vibdesc lint"},
                             {"version", KEL_VIBDESC_VERSION},
                             {"informationUri", KEL_VIBDESC_DOCS_URI},
                             {"rules", rules}}}}},
                         {"originalUriBaseIds", {{kSourceRoot, {{"uri", WorkingFolderUri()}}}}},
                         {"invocations", {invocation}},
                         {"columnKind", "unicodeCodePoints"},
                         {"results", results}}}}};
    return Dump(log);
}

}  // namespace

std::string OneLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string CountLine(const std::vector<FileReport>& files) {
    size_t errors = 0;
    size_t warnings = 0;
    for (const FileReport& file : files) {
        errors += file.read ? 0 : 1;
        for (const Diagnostic& d : file.diagnostics) {
            (d.severity == Severity::kError ? errors : warnings) += 1;
        }
    }
    const auto count = [](size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return count(errors, "error", "errors") + ", " + count(warnings, "warning", "warnings") +
           " in " + count(files.size(), "file", "files") + "\n";
}

std::string FormatDiagnostics(const std::vector<FileReport>& files, LintFormat format, bool colour,
                              bool showSource) {
    switch (format) {
        case LintFormat::kText:
            return Text(files, colour, showSource);
        case LintFormat::kJson:
            return JsonArray(files);
        case LintFormat::kSarif:
            return Sarif(files);
        case LintFormat::kGithub:
            return Github(files);
    }
    return "";
}

}  // namespace vibdesc
