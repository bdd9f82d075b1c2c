#include "core/xml_reason.h"

#include <cstring>

#include "core/text.h"

namespace vibdesc {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// libxml2's words for bytes that are no UTF-8 in a file read as UTF-8 (2.9, which gives the
// bytes on a line of their own), or that the file's encoding does not allow (later versions).
constexpr char kNotUtf8[] = "Input is not proper UTF-8, indicate encoding !";
constexpr char kBytes[] = "Bytes:";
constexpr char kInvalidBytes[] = "Invalid bytes in character encoding";
constexpr char kWhatToDo[] =
        "save the file as UTF-8, or declare the encoding it is in (<?xml version=\"1.0\" "
        "encoding=\"ISO-8859-1\"?>)";

}  // namespace

std::string XmlReason(const std::string& message) {
    std::string text = Trimmed(message);
    if (text.compare(0, std::strlen(kNotUtf8), kNotUtf8) == 0) {
        std::string bytes = Trimmed(text.substr(std::strlen(kNotUtf8)));
        if (bytes.compare(0, std::strlen(kBytes), kBytes) == 0) {
            bytes = Trimmed(bytes.substr(std::strlen(kBytes)));
        }
        return "bytes that are not UTF-8" + (bytes.empty() ? "" : " (" + OneLine(bytes) + ")") +
               ": " + kWhatToDo;
    }
    if (text == kInvalidBytes) {
        return std::string(
                       "bytes that the file's encoding (UTF-8 unless it declares another) "
                       "does not allow: ") +
               kWhatToDo;
    }
    // The rest of libxml2's messages are one sentence, some with a second line or a " !".
    std::string joined;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos) end = text.size();
        std::string line = Trimmed(text.substr(begin, end - begin));
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, " !") == 0) {
            line = Trimmed(line.substr(0, line.size() - 2));
        }
        if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
        begin = end + 1;
    }
    return OneLine(joined);
}

std::string NotWellFormed(long line, const std::string& message) {
    std::string text = "not a well-formed XML document";
    const std::string reason = XmlReason(message);
    if (line <= 0 && reason.empty()) return text;
    text += " (";
    if (line > 0) text += "line " + std::to_string(line) + (reason.empty() ? "" : ": ");
    return text + reason + ")";
}

}  // namespace vibdesc
