// lint's SARIF format: SARIF 2.1.0, every check a rule that the results refer to by index.
#include <cstdio>

#include "lint/formats.h"

namespace vibdesc {
namespace {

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

}  // namespace

std::string SarifFormat(const std::vector<FileReport>& files) {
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
    return JsonDocument(log);
}

}  // namespace vibdesc
