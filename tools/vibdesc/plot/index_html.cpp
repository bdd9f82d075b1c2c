// A folder's index.html, and its pictures' file names.
#include "plot/index_html.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/output.h"
#include "core/text.h"
#include "plot/svg_text.h"

namespace vibdesc {

using plot::Escaped;

std::string PictureName(size_t number, size_t fileCount, const std::string& type, size_t page) {
    std::string name = std::to_string(number);
    const size_t digits = std::max<size_t>(3, std::to_string(fileCount).size());
    if (name.size() < digits) name.insert(0, digits - name.size(), '0');
    if (page > 1) name += "." + std::to_string(page);
    std::string safe;
    for (const char c : type.substr(0, 40)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    if (!safe.empty()) name += "-" + safe;
    return name + ".svg";
}

namespace {

// The index's head, its style, then the body's heading, the `summary` line, the warning as a
// banner, and the table's start with a header cell per column.
std::string HtmlHead(const std::string& title, const std::string& heading,
                     const std::string& summary, const std::string& warning,
                     const std::vector<const char*>& columns) {
    std::string out = "<!DOCTYPE html>\n" + std::string(kWrittenMark) +
                      "\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                      Escaped(title) + "</title>\n";
    out += "<style>body{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;color:#1f2328;"
           "margin:24px}table{border-collapse:collapse}th,td{text-align:left;padding:4px 12px;"
           "border-bottom:1px solid #d1d9e0}th{background:#f6f8fa}td.n{text-align:right}"
           ".m{color:#59636e}.warn{background:#fff8c5;border:1px solid #d4a72c;padding:6px 12px}"
           "</style>\n</head>\n<body>\n";
    out += "<h1>" + Escaped(heading) + "</h1>\n<p class=\"m\">" + Escaped(summary) + "</p>\n";
    if (!warning.empty()) out += "<p class=\"warn\">" + Escaped(warning) + "</p>\n";
    out += "<table>\n<thead><tr>";
    for (const char* column : columns) out += std::string("<th>") + column + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    return out;
}

// A cell of links to a picture's pages, numbered from 1.
std::string PageLinks(const std::vector<std::string>& pages) {
    std::string links;
    for (size_t i = 0; i < pages.size(); ++i) {
        links += (i == 0 ? "" : " ") + std::string("<a href=\"") + Escaped(pages[i]) + "\">" +
                 std::to_string(i + 1) + "</a>";
    }
    return links;
}

}  // namespace

std::string PlotIndexHtml(const std::string& file, const std::vector<IndexEntry>& entries,
                          size_t fileCount, const std::string& warning, AmplitudeScale scale) {
    std::string summary = entries.size() == fileCount
                                  ? Count(fileCount, "vibrator", "vibrators")
                                  : std::to_string(entries.size()) + " of " +
                                            Count(fileCount, "vibrator", "vibrators");
    summary += ", a picture each. Amplitude: ";
    summary += scale == AmplitudeScale::kShared ? "one scale for every wave of a vibrator."
                                                : "each wave on a scale of its own.";
    std::string out = HtmlHead(file + ": vibrator descriptions", file, summary, warning,
                               {"#", "TYPE", "PLATFORM", "SAMPLE_RATE", "waves per slot", "pages"});
    for (const IndexEntry& entry : entries) {
        const KelVibratorDesc& desc = *entry.record;
        const std::string type = desc.mType.empty() ? "(empty TYPE)" : desc.mType;
        std::string waves;
        for (const std::vector<std::vector<float>>& slot : desc.mAWaveDesc.mWaveParas) {
            waves += (waves.empty() ? "" : " \xC2\xB7 ") + std::to_string(slot.size());
        }
        const std::string pages = PageLinks(entry.pages);
        const std::string first = entry.pages.empty() ? "" : Escaped(entry.pages[0]);
        out += "<tr id=\"v" + std::to_string(entry.number) + "\"><td class=\"n\">" +
               std::to_string(entry.number) + "</td><td><a href=\"" + first + "\">" +
               Escaped(type) + "</a></td><td>" + Escaped(desc.mPlatform) + "</td><td class=\"n\">" +
               std::to_string(desc.mSampleRate) + "</td><td>" + waves + "</td><td>" + pages +
               "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    if (entries.empty()) out += "<p class=\"m\">No vibrator elements were read.</p>\n";
    out += "</body>\n</html>\n";
    return out;
}

std::string CompareIndexHtml(const std::string& oldFile, const std::string& newFile,
                             const std::vector<CompareIndexEntry>& entries, size_t pairCount,
                             const std::string& warning, AmplitudeScale scale) {
    const std::string title = oldFile + kArrow + newFile;
    std::string summary = std::to_string(entries.size()) + " of " +
                          Count(pairCount, "vibrator", "vibrators") +
                          " changed, a picture each; the others read the same. Amplitude: ";
    summary += scale == AmplitudeScale::kShared
                       ? "one scale for every wave of a vibrator in both readings."
                       : "each wave on a scale of its own, old and new on the same.";
    std::string out = HtmlHead(title + ": vibrator descriptions compared", title, summary, warning,
                               {"#", "TYPE", "change", "pages"});
    for (const CompareIndexEntry& entry : entries) {
        const std::string first = entry.pages.empty() ? "" : Escaped(entry.pages[0]);
        out += "<tr id=\"v" + std::to_string(entry.number) + "\"><td class=\"n\">" +
               std::to_string(entry.number) + "</td><td><a href=\"" + first + "\">" +
               Escaped(entry.label) + "</a></td><td>" + Escaped(entry.change) + "</td><td>" +
               PageLinks(entry.pages) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    if (entries.empty()) out += "<p class=\"m\">The two files give the same records.</p>\n";
    out += "</body>\n</html>\n";
    return out;
}

namespace {

// A picture's name as PictureName makes it: no folder, no leading dot, ".svg" at the end.
bool IsPictureName(const std::string& name) {
    if (name.size() < 5 || name[0] == '.' || name.compare(name.size() - 4, 4, ".svg") != 0) {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

}  // namespace

std::set<std::string> ListedPictures(const std::string& folder) {
    const std::string index = folder + "index.html";
    std::set<std::string> listed;
    if (!HasWrittenMark(index)) return listed;
    std::ifstream in(index, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr char kHref[] = "href=\"";
    for (size_t at = text.find(kHref); at != std::string::npos; at = text.find(kHref, at)) {
        at += sizeof kHref - 1;
        const size_t end = text.find('"', at);
        if (end == std::string::npos) break;
        const std::string name = text.substr(at, end - at);
        if (IsPictureName(name)) listed.insert(name);
    }
    return listed;
}

void RemoveStalePictures(const OutputGuard& guard, const std::string& folder,
                         const std::set<std::string>& listed,
                         const std::set<std::string>& written) {
    for (const std::string& name : listed) {
        if (written.count(name) > 0) continue;
        const std::string path = folder + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsInput(guard, path)) {
            continue;
        }
        if (::unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "vibdesc plot: cannot remove the earlier picture %s: %s\n",
                         path.c_str(), std::strerror(errno));
        }
    }
}

}  // namespace vibdesc
