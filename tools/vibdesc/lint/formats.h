// The output formats of `vibdesc lint`, one file each (format_*.cpp), each turning the whole list
// of diagnostics into its format and knowing nothing of the checks; output.cpp picks one.
#ifndef VIBDESC_LINT_FORMATS_H
#define VIBDESC_LINT_FORMATS_H

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "lint/output.h"

namespace vibdesc {

using Json = nlohmann::ordered_json;

// The document indented by two; bytes that are not UTF-8 (in a file name, say) become U+FFFD
// rather than an exception.
std::string JsonDocument(const Json& json);

std::string TextFormat(const std::vector<FileReport>& files, bool colour, bool showSource);
std::string JsonFormat(const std::vector<FileReport>& files);
std::string SarifFormat(const std::vector<FileReport>& files);
std::string GithubFormat(const std::vector<FileReport>& files);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_FORMATS_H
