// lint's JSON format: one array of diagnostic objects.
#include "lint/formats.h"

namespace vibdesc {

std::string JsonFormat(const std::vector<FileReport>& files) {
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
    return JsonDocument(all);
}

}  // namespace vibdesc
