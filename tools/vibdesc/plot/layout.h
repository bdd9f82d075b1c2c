// How vibdesc plot's pictures are laid out: the page's geometry, where each chart of a slot row
// stands, where a wave's samples stand in its chart, and where a tall picture may be cut into
// pages. Nothing here writes SVG (draw.h does); both pictures, plain and compared, stand on it.
#ifndef VIBDESC_PLOT_LAYOUT_H
#define VIBDESC_PLOT_LAYOUT_H

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc::plot {

inline constexpr size_t kSlots = KelVibratorAWaveDesc::kSlotCount;

// Page geometry, in user units (CSS pixels at 100 %).
inline constexpr double kPageWidth = 1000;
inline constexpr double kMargin = 24;
inline constexpr double kCardPadding = 16;
inline constexpr double kCardLeft = kMargin;
inline constexpr double kCardWidth = kPageWidth - 2 * kMargin;
inline constexpr double kInnerLeft = kCardLeft + kCardPadding;
inline constexpr double kInnerRight = kCardLeft + kCardWidth - kCardPadding;
inline constexpr double kSlotLabelWidth = 148;
inline constexpr double kChartsLeft = kInnerLeft + kSlotLabelWidth;
inline constexpr double kChartWidth = 244;
inline constexpr double kChartHeight = 96;
inline constexpr double kChartGapX = 12;
inline constexpr double kChartGapY = 8;
inline constexpr int kChartsPerLine =
        static_cast<int>((kInnerRight - kChartsLeft + kChartGapX) / (kChartWidth + kChartGapX));

// The plot area of a chart, relative to the chart. One pixel column per unit of its width.
inline constexpr double kPlotLeft = 52;
inline constexpr double kPlotTop = 18;
inline constexpr int kPlotColumns = 186;
inline constexpr double kPlotHeight = 62;
inline constexpr double kPlotBottom = kPlotTop + kPlotHeight;

// The line above the band of a page after the first.
inline constexpr double kContinuedHeight = 34;

// A table's title line, and each of its rows.
inline constexpr double kTableHeadHeight = 16;
inline constexpr double kRowHeight = 17;

struct Point {
    double x;
    double y;
};

// Heights at which the picture may be cut into pages without cutting through a chart, a table
// row or a text.
using Cuts = std::vector<double>;

// The values a chart's height spans, lo < hi.
struct ValueRange {
    double lo;
    double hi;
};

// What a chart draws of a wave: connected runs of points, and where non-finite samples stand.
struct Trace {
    std::vector<std::vector<Point>> runs;
    std::vector<double> posInfX, negInfX, nanX;  // at most one of each per pixel column
    size_t posInf = 0, negInf = 0, nan = 0;      // samples of each kind
    size_t finite = 0;
};

// The finite samples' range, widened to hold zero.
void Widen(ValueRange& range, const std::vector<float>& wave);

// The range, or -1 to 1 when it is empty.
ValueRange Settled(ValueRange range);

// One range for every wave of the vibrator.
ValueRange SharedRange(const KelVibratorAWaveDesc& awave);

// The wave's points in chart coordinates, for a value range lo < hi. A wave no wider than the
// plot gets one point per sample; a longer one one point pair per pixel column, its minimum and
// maximum in the order they occur, so a one-sample spike still shows. A non-finite sample (or a
// column with no finite sample) breaks the line and leaves a marker.
Trace TraceWave(const std::vector<float>& wave, double lo, double hi);

// TraceWave spreads every wave over the whole plot; where the two waves of a chart differ in
// length they share one index axis of `span` samples instead, so index i stands at one x in both.
void ShareIndexAxis(Trace& trace, size_t n, size_t span);

// A rough width of a text in the picture's sans-serif face, for laying out cells and pills.
double TextWidth(std::string_view text, double size, bool bold = false);

// Where the i-th chart of a slot row stands, the row's charts starting at `chartsTop`, each
// `chartHeight` high.
Point ChartOrigin(size_t i, double chartsTop, double chartHeight);

// Where a slot row's charts start, below the row's top.
inline double SlotChartsTop(double top) {
    return top + 10;
}

// The bottom of a slot row from `top` with `count` charts, each `chartHeight` high.
double SlotRowBottom(double top, size_t count, double chartHeight);

// The height of a picture whose last card ends at `bottom` (with its gap below).
double PictureHeight(double bottom);

// A labelled value in a card's header, and where its label's line starts once laid out.
struct Fact {
    std::string label;
    std::string value;
    const char* valueClass;
    Point at{};
};

// A small table of a card, and where its title line starts once laid out.
struct Table {
    std::string title;
    std::string note;  // muted, after the title
    std::vector<std::pair<std::string, std::string>> rows;
    Point at{};
    double width = 0;
    double nameWidth = 0;  // where the values' column starts
};

// What a card holds besides its charts: the header's attributes and flags, a count of lines
// under the header (a compared card's changes), the tables, and the charts of each slot row.
struct CardContent {
    std::vector<Fact> attributes;
    std::vector<Fact> flags;
    size_t lines = 0;
    std::vector<Table> tables;
    std::array<size_t, kSlots> charts{};
    double chartHeight = kChartHeight;
};

// A slot row from `top` to `bottom` with `count` charts from SlotChartsTop(top).
struct SlotRowLayout {
    double top = 0;
    double bottom = 0;
    size_t count = 0;
};

// Where every part of a card stands: the header band from `top` to `bandBottom` with its facts,
// the lines from `linesTop`, the tables, the scale's line from `scaleTop`, the slot rows, and
// the frame's bottom.
struct CardLayout {
    double top = 0;
    double bandBottom = 0;
    double linesTop = 0;
    double scaleTop = 0;
    double bottom = 0;
    double chartHeight = kChartHeight;
    std::vector<Fact> facts;
    std::vector<Table> tables;
    std::array<SlotRowLayout, kSlots> slots{};
};

// The card of `content` from `top`, adding where it may be cut to `cuts`.
CardLayout LayOutCard(CardContent content, double top, Cuts& cuts);

// A picture of cards below a head `headHeight` high (the title and legend): where each card
// stands, the picture's height and where it may be cut, known before anything is drawn.
struct PictureLayout {
    double cardsTop = 0;
    std::vector<CardLayout> cards;
    double height = 0;
    Cuts cuts;  // ascending
};

PictureLayout LayOutPicture(double headHeight, std::vector<CardContent> contents);

// The part of a picture that one page shows. A page draws only what reaches into its band, so
// the pages of a picture together are about as large as the picture in one.
struct Band {
    double top;
    double bottom;
};

inline constexpr Band kWholePicture{-1e12, 1e12};

// Whether something from `top` to `bottom` reaches into the band.
inline bool Shows(const Band& band, double top, double bottom) {
    return bottom > band.top && top < band.bottom;
}

// Of `count` things stacked from `first`, one every `pitch`, each `extent` high: the range
// [begin, end) of those that reach into the band, found without visiting the others.
std::pair<size_t, size_t> InBand(const Band& band, double first, double pitch, double extent,
                                 size_t count);

// The height of the title band, with the warning's banner when there is one.
double TitleBandHeight(bool warning);

// The bands (top, height) of a picture `height` high cut into pages no taller than `maxHeight`:
// each page ends at the last cut that it can hold, and every page after the first leaves room
// for the line that continues it.
std::vector<std::pair<double, double>> PageBands(double height, const Cuts& cuts, double maxHeight);

}  // namespace vibdesc::plot

#endif  // VIBDESC_PLOT_LAYOUT_H
