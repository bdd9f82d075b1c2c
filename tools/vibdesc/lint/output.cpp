#include "lint/output.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace vibdesc {
namespace {

using Json = nlohmann::ordered_json;

// Bytes that are not UTF-8 (in a file name, say) become U+FFFD rather than an exception.
std::string Dump(const Json& json) {
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string Text(const std::vector<FileReport>& files, bool colour) {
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
        }
    }
    return out;
}

std::string JsonArray(const std::vector<FileReport>& files) {
    Json all = Json::array();
    for (const FileReport& file : files) {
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
                   ",title=unreadable::" + GithubEscape("cannot read: " + file.ioError, false) +
                   "\n";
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

// A file name as a URI reference: unreserved bytes and '/' as they are, the rest percent-encoded.
std::string UriOf(const std::string& name) {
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
                         {"shortDescription", {{"text", check.description}}},
                         {"defaultConfiguration", {{"level", SeverityName(check.severity)}}}});
    }
    Json results = Json::array();
    Json notifications = Json::array();
    for (const FileReport& file : files) {
        const Json artifact = {{"uri", UriOf(file.name)}};
        if (!file.read) {
            notifications.push_back(
                    {{"level", "error"},
                     {"message", {{"text", file.name + ": cannot read: " + file.ioError}}},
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
    const Json log = {
            {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
            {"version", "2.1.0"},
            {"runs",
             {{{"tool",
                {{"driver",
                  {{"name", "vibdesc lint"}, {"version", KEL_VIBDESC_VERSION}, {"rules", rules}}}}},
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

std::string FormatDiagnostics(const std::vector<FileReport>& files, LintFormat format,
                              bool colour) {
    switch (format) {
        case LintFormat::kText:
            return Text(files, colour);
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
