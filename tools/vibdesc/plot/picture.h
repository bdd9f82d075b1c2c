// How `vibdesc plot` draws records: one self-contained SVG picture, a pure function of the
// records and independent of the process's locale, laid out (layout.h) before it is drawn
// (draw.h, parts.h). compare_picture.h draws two readings, index_html.h lists a folder's pictures.
#ifndef VIBDESC_PLOT_PICTURE_H
#define VIBDESC_PLOT_PICTURE_H

#include <optional>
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

// The height of PlotSvg's picture, from its layout alone: nothing is drawn, and neither the file's
// name nor the options change it.
double PlotSvgHeight(const std::string& file, const std::vector<KelVibratorDesc>& records,
                     const std::string& warning, const PlotOptions& options = {});

// The same picture when it is no taller than `maxHeight`, or nothing: the picture is laid out
// first, and one too tall is refused before any of it is drawn.
std::optional<std::string> PlotSvgWithin(const std::string& file,
                                         const std::vector<KelVibratorDesc>& records,
                                         const std::string& warning, const PlotOptions& options,
                                         double maxHeight = kMaxPictureHeight);

// The same picture in pages no taller than `maxHeight`, cut between cards, slot rows, lines of
// charts or table rows; one page when it fits. Each page after the first starts with a line
// naming the file and the page. A page holds only what reaches into its band.
std::vector<std::string> PlotSvgPages(const std::string& file,
                                      const std::vector<KelVibratorDesc>& records,
                                      const std::string& warning, const PlotOptions& options = {},
                                      double maxHeight = kMaxPictureHeight);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_PICTURE_H
