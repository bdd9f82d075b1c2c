#include "lint/output.h"

#include <cstdio>

#include "lint/formats.h"

namespace vibdesc {

// Bytes that are not UTF-8 (in a file name, say) become U+FFFD rather than an exception.
std::string JsonDocument(const Json& json) {
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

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
            return TextFormat(files, colour);
        case LintFormat::kJson:
            return JsonFormat(files);
        case LintFormat::kSarif:
            return SarifFormat(files);
        case LintFormat::kGithub:
            return GithubFormat(files);
    }
    return "";
}

}  // namespace vibdesc
