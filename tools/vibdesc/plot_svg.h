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

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_SVG_H
