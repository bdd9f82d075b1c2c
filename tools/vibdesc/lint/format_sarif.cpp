// lint's SARIF format: SARIF 2.1.0, every check a rule that the results refer to by index, with
// its help in README; files as file: URIs, or relative to the folder lint ran in.
#include <unistd.h>

#include <cctype>
#include <cstring>

#include "core/read_file.h"
#include "lint/formats.h"
#include "lint/links.h"

namespace vibdesc {
namespace {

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
    if (name == DisplayName("-")) return {{"uri", UriPath(name)}};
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

}  // namespace

std::string SarifFormat(const std::vector<FileReport>& files) {
    Json rules = Json::array();
    for (std::size_t i = 0; i < kCheckCount; ++i) {
        const CheckInfo& check = kChecks[i];
        Json rule = {{"id", check.name},
                     {"name", FriendlyName(check.name)},
                     {"shortDescription", {{"text", check.description}}}};
        // A link only where there is a README to lead to.
        const std::string help = ExplanationUri(check.name);
        if (!help.empty()) rule["helpUri"] = help;
        rule["defaultConfiguration"] = {{"level", SeverityName(check.severity)}};
        rules.push_back(rule);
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
    Json driver = {{"name", "vibdesc lint"}, {"version", KEL_VIBDESC_VERSION}};
    if (!ReadmeUri().empty()) driver["informationUri"] = ReadmeUri();
    driver["rules"] = rules;
    Json invocation = {{"executionSuccessful", notifications.empty()}};
    if (!notifications.empty()) invocation["toolExecutionNotifications"] = notifications;
    const Json log = {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
                      {"version", "2.1.0"},
                      {"runs",
                       {{{"tool", {{"driver", driver}}},
                         {"originalUriBaseIds", {{kSourceRoot, {{"uri", WorkingFolderUri()}}}}},
                         {"invocations", {invocation}},
                         {"columnKind", "unicodeCodePoints"},
                         {"results", results}}}}};
    return JsonDocument(log);
}

}  // namespace vibdesc
