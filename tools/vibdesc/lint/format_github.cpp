// lint's GitHub format: GitHub Actions workflow commands, which annotate the lines of a change.
#include "lint/formats.h"

namespace vibdesc {
namespace {

// Workflow commands end at a line end, and their properties at ',' and ':'.
std::string GithubEscape(const std::string& text, bool property) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            // Escaped too, since '%' opens every escape: a message holding the text "%0A" would
            // otherwise show a line break. Each input character is looked at once, so the '%'
            // added here is not escaped again.
            case '%':
                out += "%25";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            // Only a property needs these two escaped: "a:b,c" becomes "a%3Ab%2Cc" there and stays
            // as it is in a message.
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

}  // namespace

std::string GithubFormat(const std::vector<FileReport>& files) {
    std::string out;
    for (const FileReport& file : files) {
        // No `continue` follows, so diagnostics held by an unread file's report are still written.
        if (!file.read) {
            out += "::error file=" + GithubEscape(file.name, true) +
                   ",title=unreadable::" + GithubEscape(file.ioError, false) + "\n";
        }
        for (const Diagnostic& d : file.diagnostics) {
            // The severity's name is itself the command, so it must be one that GitHub knows, like
            // "error" above.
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

}  // namespace vibdesc
