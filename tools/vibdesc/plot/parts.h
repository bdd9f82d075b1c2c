// The parts of a vibrator's card that vibdesc plot's pictures, plain and compared, both draw: the
// header band with the vibrator's attributes and flags, its LRA, BOUNDARY and AWAVE tables, the
// label of a strength slot, and the frame around the card.
#ifndef VIBDESC_PLOT_PARTS_H
#define VIBDESC_PLOT_PARTS_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "kel_vibrator_desc.h"
#include "plot/layout.h"

namespace vibdesc::plot {

struct Table {
    std::string title;
    std::string note;  // muted, after the title
    std::vector<std::pair<std::string, std::string>> rows;
};

// Small tables side by side from `top`, wrapping at the card's edge. Returns the bottom.
double Tables(std::string& out, const std::vector<Table>& tables, double top, Cuts& cuts);

// The record's LRA, BOUNDARY and AWAVE tables.
std::vector<Table> RecordTables(const KelVibratorDesc& desc);

// A card's header facts: the vibrator's attributes, then its flags; the bottom of the last line.
double HeaderFacts(std::string& body, const KelVibratorDesc& desc, double top);

// A card of `classes` around its drawn body: the frame, the header band down to `bandBottom`, and
// the body. Returns the card's bottom, a little below the body's.
double FramedCard(std::string& out, const std::string& id, const std::string& classes,
                  const std::string& body, double top, double bandBottom, double bodyBottom);

// The picture's title line at the top of the page: `title` at the left, `summary` in
// `summaryClass` at the right, then `warning`, when there is one, as a banner. Returns the
// bottom.
double TitleBand(std::string& out, const std::string& title, const char* summaryClass,
                 const std::string& summary, const std::string& warning);

// The line that stands for the cards of a picture without vibrators, from `top`. Returns the
// bottom.
double NoVibrators(std::string& out, double top);

// A strength slot's label at the left of its row from `top`: "slot k", the slot's two element
// names, and its wave count in `countClass`.
void SlotLabel(std::string& out, size_t slot, double top, const char* countClass,
               const std::string& countText);

// Where a slot row's charts start, below the row's top.
inline double SlotChartsTop(double top) {
    return top + 10;
}

// The dashed box that stands for the charts of a slot without waves.
void EmptySlot(std::string& out, double chartsTop);

}  // namespace vibdesc::plot

#endif  // VIBDESC_PLOT_PARTS_H
