// The parts of a vibrator's card that vibdesc plot's pictures, plain and compared, both draw: the
// header band with the vibrator's attributes and flags, its LRA, BOUNDARY and AWAVE tables, the
// label of a strength slot and its WAVE_NUM mark, and the frame around the card.
#ifndef VIBDESC_PLOT_PARTS_H
#define VIBDESC_PLOT_PARTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"
#include "plot/layout.h"

namespace vibdesc::plot {

// What a card of `desc` holds besides its charts: its attributes and flags, and its LRA,
// BOUNDARY and AWAVE tables.
CardContent RecordContent(const KelVibratorDesc& desc);

// The header's facts where the layout placed them.
void DrawFacts(std::string& out, const std::vector<Fact>& facts);

// The tables where the layout placed them, those of their rows that reach into `band`.
void DrawTables(std::string& out, const std::vector<Table>& tables, const Band& band);

// A card's group of `classes` with its frame and its header band; the card's parts follow, and
// "</g>" closes it.
void OpenCard(std::string& out, const std::string& id, const std::string& classes,
              const CardLayout& card);

// The page `page` of `pages` that shows the picture's band from `top`, `height` high, up to its
// first drawing: the SVG's start, its <title> (`title`, with "(page k of n)" when there are
// several), the `style` and the white ground. A page after the first has room above its band.
std::string PageStart(const std::string& title, const std::string& style, double top, double height,
                      size_t page, size_t pages);

// What that page draws: all of the picture when it is the only page, else its band.
Band PageBand(double top, double height, size_t pages);

// The page's end: after the first page, the line above its band naming `name` and the page.
void PageEnd(std::string& out, const std::string& name, double top, size_t page, size_t pages);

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

// The dashed box that stands for the charts of a slot without waves.
void EmptySlot(std::string& out, double chartsTop);

// The slot that lint's wave-num-mismatch names, if `slot` is it: FindWaveNumMismatch of the
// record's tables, which both pictures mark alike.
bool WaveNumMarked(const KelVibratorAWaveDesc& awave, size_t slot);

// That slot's mark in its row: a bar along the row and the WAVE_NUM read under the label.
void WaveNumMark(std::string& out, const SlotRowLayout& row, int32_t waveNum);

// What the mark means, as the legends say it.
inline constexpr char kWaveNumMarkMeaning[] = "WAVE_NUM is not the fullest slot's wave count";

}  // namespace vibdesc::plot

#endif  // VIBDESC_PLOT_PARTS_H
