// A folder's index.html, and its pictures' file names.
#include "plot/index_html.h"

#include <algorithm>

#include "core/output.h"
#include "core/text.h"
#include "plot/svg_text.h"

namespace vibdesc {

using plot::Escaped;

// Makes the names of picture files and the text of the two index pages, and leaves all writing to
// the caller. Both index functions follow one path: IndexHead up to the body, a heading with a
// summary, the warning if there is one, a table row per entry in the order given, and the closing
// tags. ScaleWords and PageLinks supply the parts they share. Names and texts from the readings
// are passed on raw and escaped where they enter the markup.
std::string PictureName(size_t number, size_t fileCount, const std::string& type, size_t page) {
    std::string name = std::to_string(number);
    // Equal widths make the names sort by number: 7 becomes "007" among 12 vibrators and "0007"
    // among 1500.
    const size_t digits = std::max<size_t>(3, std::to_string(fileCount).size());
    // The comparison also protects the subtraction, which would wrap around for a number longer
    // than `digits`.
    if (name.size() < digits) name.insert(0, digits - name.size(), '0');
    if (page > 1) name += "." + std::to_string(page);
    std::string safe;
    // The cut counts bytes, not characters, and each byte of a multibyte character becomes its own
    // '_', so even a character cut in half leaves plain ASCII.
    for (const char c : type.substr(0, 40)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    // An empty TYPE leaves the dash out too: "007.svg".
    if (!safe.empty()) name += "-" + safe;
    return name + ".svg";
}

namespace {

// An index page up to its heading: the mark by which vibdesc knows its own index again, the
// title, the style.
std::string IndexHead(const std::string& title) {
    // The title arrives unescaped and is escaped here, so a caller that escaped it first would
    // show the entities as text.
    std::string out = "<!DOCTYPE html>\n" + std::string(kWrittenMark) +
                      "\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
                      Escaped(title) + "</title>\n";
    out += "<style>body{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;color:#1f2328;"
           "margin:24px}table{border-collapse:collapse}th,td{text-align:left;padding:4px 12px;"
           "border-bottom:1px solid #d1d9e0}th{background:#f6f8fa}td.n{text-align:right}"
           ".m{color:#59636e}.warn{background:#fff8c5;border:1px solid #d4a72c;padding:6px 12px}"
           "</style>\n</head>\n<body>\n";
    return out;
}

const char* ScaleWords(AmplitudeScale scale) {
    return scale == AmplitudeScale::kShared ? "one scale for every wave of a vibrator."
                                            : "each wave on a scale of its own.";
}

// The links to a picture's pages, numbered from 1.
std::string PageLinks(const std::vector<std::string>& pages) {
    // The link text is the page's number, not its file name; a picture of one page reads "1", and
    // no pages give an empty cell.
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
    std::string out = IndexHead(file + ": vibrator descriptions");
    out += "<h1>" + Escaped(file) + "</h1>\n<p class=\"m\">";
    // When only some of the file's vibrators were drawn, the line gives both numbers, as in "3 of
    // 12".
    out += entries.size() == fileCount ? Count(fileCount, "vibrator", "vibrators")
                                       : std::to_string(entries.size()) + " of " +
                                                 Count(fileCount, "vibrator", "vibrators");
    out += ", a picture each. Amplitude: ";
    out += ScaleWords(scale);
    out += "</p>\n";
    if (!warning.empty()) out += "<p class=\"warn\">" + Escaped(warning) + "</p>\n";
    out += "<table>\n<thead><tr><th>#</th><th>TYPE</th><th>PLATFORM</th><th>SAMPLE_RATE</th>"
           "<th>waves per slot</th><th>pages</th></tr></thead>\n<tbody>\n";
    for (const IndexEntry& entry : entries) {
        // `record` is followed without a test, so it must point to a record that is still alive.
        const KelVibratorDesc& desc = *entry.record;
        const std::string type = desc.mType.empty() ? "(empty TYPE)" : desc.mType;
        std::string waves;
        // Slots without waves are written as 0, so a count's position tells its slot: "2 · 0 · 1"
        // means the second slot is empty.
        for (const std::vector<std::vector<float>>& slot : desc.mAWaveDesc.mWaveParas) {
            waves += (waves.empty() ? "" : " \xC2\xB7 ") + std::to_string(slot.size());
        }
        // The TYPE links to the first page; the test keeps pages[0] from being read when there is
        // none.
        const std::string first = entry.pages.empty() ? "" : Escaped(entry.pages[0]);
        out += "<tr id=\"v" + std::to_string(entry.number) + "\"><td class=\"n\">" +
               std::to_string(entry.number) + "</td><td><a href=\"" + first + "\">" +
               Escaped(type) + "</a></td><td>" + Escaped(desc.mPlatform) + "</td><td class=\"n\">" +
               std::to_string(desc.mSampleRate) + "</td><td>" + waves + "</td><td>" +
               PageLinks(entry.pages) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    if (entries.empty()) out += "<p class=\"m\">No vibrator elements were read.</p>\n";
    out += "</body>\n</html>\n";
    return out;
}

std::string CompareIndexHtml(const std::string& oldFile, const std::string& newFile,
                             const std::vector<CompareIndexEntry>& entries, size_t pairCount,
                             const std::string& warning, AmplitudeScale scale) {
    // Joined raw, then escaped as a whole, once for the heading and once inside IndexHead.
    const std::string title = oldFile + kArrow + newFile;
    std::string out = IndexHead(title + ": vibrator descriptions compared");
    out += "<h1>" + Escaped(title) + "</h1>\n<p class=\"m\">";
    // The verb follows the number of entries, not of pairs: one entry of five "differs", while
    // none or three "differ".
    out += std::to_string(entries.size()) + " of " + Count(pairCount, "vibrator", "vibrators") +
           (entries.size() == 1 ? " differs" : " differ") +
           ", a picture each; the others read the same. Amplitude: " + ScaleWords(scale) + "</p>\n";
    if (!warning.empty()) out += "<p class=\"warn\">" + Escaped(warning) + "</p>\n";
    out += "<table>\n<thead><tr><th>#</th><th>TYPE</th><th>what</th><th>pages</th></tr></"
           "thead>\n<tbody>\n";
    for (const CompareIndexEntry& entry : entries) {
        const std::string first = entry.pages.empty() ? "" : Escaped(entry.pages[0]);
        // The row's id comes from the pair's number, not its place in the table, so "#v7" finds
        // pair 7 even when it is the first row.
        out += "<tr id=\"v" + std::to_string(entry.number) + "\"><td class=\"n\">" +
               std::to_string(entry.number) + "</td><td><a href=\"" + first + "\">" +
               Escaped(entry.label) + "</a></td><td>" + Escaped(entry.status) + "</td><td>" +
               PageLinks(entry.pages) + "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    // Entries are the pairs that differ, so an empty list means that no difference was found.
    if (entries.empty()) out += "<p class=\"m\">The two files read the same.</p>\n";
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace vibdesc
