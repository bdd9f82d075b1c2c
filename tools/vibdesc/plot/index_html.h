// The index.html of a folder of vibdesc plot's pictures, one picture (or several pages) per
// vibrator, and the pictures' file names.
#ifndef VIBDESC_PLOT_INDEX_HTML_H
#define VIBDESC_PLOT_INDEX_HTML_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "core/output.h"
#include "kel_vibrator_desc.h"
#include "plot/picture.h"

namespace vibdesc {

// The file name of a vibrator's picture in a folder of pictures: its number, zero-padded to the
// digits of the file's vibrator count (at least three), the page's number after the first page,
// and its TYPE with each byte other than a letter, digit, '.', '_' or '-' as '_', cut at 40:
// "007-LRA_MAIN.svg", "007.2-LRA_MAIN.svg". The numbers alone keep the names apart.
std::string PictureName(size_t number, size_t fileCount, const std::string& type, size_t page);

// A vibrator's line in the folder's index: its record, its number in the file, and the names of
// its picture's pages.
struct IndexEntry {
    const KelVibratorDesc* record;
    size_t number;
    std::vector<std::string> pages;
};

// The folder's index.html: the file, the scale, the warning as a banner, and a table with a line
// per vibrator (its number, TYPE, PLATFORM, sample rate, waves per slot) linking its pictures.
std::string PlotIndexHtml(const std::string& file, const std::vector<IndexEntry>& entries,
                          size_t fileCount, const std::string& warning, AmplitudeScale scale);

// A vibrator that differs between two readings, in the index of a folder of compared pictures:
// its number among the pairs, its label (TYPE, or TYPE#k), what changed, and its picture's pages.
struct CompareIndexEntry {
    size_t number;
    std::string label;
    std::string status;  // "3 changes", "added", "removed"
    std::vector<std::string> pages;
};

// The index.html of `plot --compare -o DIR/`: both files, how many of the `pairCount` vibrators
// differ, and a line per one that does, linking its picture's pages.
std::string CompareIndexHtml(const std::string& oldFile, const std::string& newFile,
                             const std::vector<CompareIndexEntry>& entries, size_t pairCount,
                             const std::string& warning, AmplitudeScale scale);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_INDEX_HTML_H
