// How `vibdesc plot` draws records: one self-contained SVG picture, a pure function of the
// records and independent of the process's locale.
#ifndef VIBDESC_PLOT_PICTURE_H
#define VIBDESC_PLOT_PICTURE_H

#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// How the charts of one vibrator share their y axis.
enum class AmplitudeScale {
    kShared,   // one scale for every wave of the vibrator, so strengths compare at a glance
    kPerWave,  // each wave fills its own chart
};

struct PlotOptions {
    AmplitudeScale scale = AmplitudeScale::kShared;
    // The number of each record among the vibrators of the file, counting from 1, and how many
    // the file has; empty and 0: records counted from 1, all of the file's.
    std::vector<size_t> numbers;
    size_t fileCount = 0;
};

// The tallest picture that SVG renderers take: rsvg-convert refuses one beyond 32767 pixels, and
// browsers draw no better.
inline constexpr double kMaxPictureHeight = 32000;

// The picture of `records`, read from the file named `file`: a title, then one card per record
// with its header, its tables and one row of charts per strength slot. A non-empty `warning`
// stands in a banner under the title.
//
// Each card is a group with the id "v<n>" (n the record's number), each slot row a group
// "v<n>-slot<k>" holding one group of class "chart" per wave. Waves longer than their chart is
// wide are reduced to the minimum and maximum of each pixel column, so the file's size depends
// on the number of waves, not on their length. The picture is as tall as its records need.
std::string PlotSvg(const std::string& file, const std::vector<KelVibratorDesc>& records,
                    const std::string& warning, const PlotOptions& options = {});

// The same picture in pages no taller than `maxHeight`, cut between cards, slot rows, lines of
// charts or table rows; one page when it fits. Each page after the first starts with a line
// naming the file and the page.
std::vector<std::string> PlotSvgPages(const std::string& file,
                                      const std::vector<KelVibratorDesc>& records,
                                      const std::string& warning, const PlotOptions& options = {},
                                      double maxHeight = kMaxPictureHeight);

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

// The picture of two readings, OLD's records and NEW's, on the same charts: one card per vibrator
// as MatchRecords pairs them, with the new reading's header and tables (the old one's for a
// removed vibrator), the changes outside the waves as lines, and a chart per wave of either
// reading with the old samples drawn under the new ones in another colour. Waves compare as
// `vibdesc diff` compares them, with `tolerance`.
//
// Cards are groups "v<n>" of class "vibrator" with "same", "changed", "added" or "removed"; each
// chart's group has the class "chart" with one of the same four words.
std::string PlotCompareSvg(const std::string& oldFile,
                           const std::vector<KelVibratorDesc>& oldRecords,
                           const std::string& newFile,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           const std::string& warning);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_PICTURE_H
