// How `vibdesc plot` draws records: one self-contained SVG picture, a pure function of the
// records and independent of the process's locale.
#ifndef VIBDESC_PLOT_SVG_H
#define VIBDESC_PLOT_SVG_H

#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

// The picture of `records`, read from the file named `file`: a title, then one card per record
// with its header, its tables and one row of charts per strength slot. A non-empty `warning`
// stands in a banner under the title.
//
// Each card is a group with the id "v<n>" (n counting records from 1), each slot row a group
// "v<n>-slot<k>" holding one group of class "chart" per wave. Waves longer than their chart is
// wide are reduced to the minimum and maximum of each pixel column, so the file's size depends
// on the number of waves, not on their length.
std::string PlotSvg(const std::string& file, const std::vector<KelVibratorDesc>& records,
                    const std::string& warning);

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

#endif  // VIBDESC_PLOT_SVG_H
