// One reading's picture: a card per record, drawn over the layout and cut into pages.
#include "plot/picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "core/text.h"
#include "plot/draw.h"
#include "plot/layout.h"
#include "plot/parts.h"
#include "plot/svg_text.h"

namespace vibdesc {
namespace {

using namespace plot;

// One wave's chart with its top-left corner at (x, y), on the vibrator's shared value range or,
// without one, on the wave's own.
void Chart(std::string& out, const std::vector<float>& wave, float length, size_t number, double x,
           double y, const std::optional<ValueRange>& shared) {
    OpenChart(out, "chart", x, y);

    ValueRange own{0, 0};
    if (!shared) Widen(own, wave);
    const ValueRange range = shared ? *shared : Settled(own);
    const Trace trace = TraceWave(wave, range.lo, range.hi);
    const bool nonFinite = HasNonFinite(trace);

    ChartTitle(out, "wave " + std::to_string(number), Count(wave.size(), "number", "numbers"),
               "LENGTH " + NumberText(length));
    const double zeroY = PlotFrame(out, nonFinite ? "frame nf" : "frame", range);
    DrawTrace(out, trace, wave.size() <= kDotLimit, "", zeroY);

    // The value range on the axis, zero where it lies inside, the first and last index below.
    ValueLabels(out, range);
    if (range.lo < 0 && range.hi > 0 && zeroY - kPlotTop > 17 && kPlotBottom - zeroY > 15) {
        Text(out, kPlotLeft - 4, zeroY + 3.5, "s m end", "0");
    }
    const double labelY = IndexLabels(out, wave.size());
    if (nonFinite) {
        NonFiniteNote(out, trace, labelY);
    } else if (trace.finite == 0) {
        Text(out, kPlotLeft + kPlotColumns / 2.0, kPlotTop + kPlotHeight / 2 + 4, "s m i mid",
             "no numbers");
    }
    out += "</g>\n";
}

// One strength slot's row as laid out: its label, then those of its charts that reach into
// `band`.
void SlotRow(std::string& out, const KelVibratorAWaveDesc& awave, size_t slot,
             const std::string& id, const SlotRowLayout& row, double chartHeight,
             const std::optional<ValueRange>& shared, const Band& band) {
    const std::vector<std::vector<float>>& waves = awave.mWaveParas[slot];
    const std::vector<float>& lengths = awave.mWaveLengths[slot];
    const bool mismatch = WaveNumMarked(awave, slot);
    const double top = row.top;

    out += "<g id=\"" + id + "\" class=\"slot" + (mismatch ? " mismatch" : "") + "\">\n";
    Line(out, kInnerLeft, top, kInnerRight, top, "rule");
    SlotLabel(out, slot, top, mismatch ? "s warn b" : "s", Count(waves.size(), "wave", "waves"));
    if (mismatch) WaveNumMark(out, row, awave.mWaveNum);

    const double chartsTop = SlotChartsTop(top);
    if (waves.empty()) EmptySlot(out, chartsTop);
    const size_t lines = (waves.size() + kChartsPerLine - 1) / kChartsPerLine;
    const auto [first, last] =
            InBand(band, chartsTop, chartHeight + kChartGapY, chartHeight, lines);
    for (size_t i = first * kChartsPerLine; i < std::min(waves.size(), last * kChartsPerLine);
         ++i) {
        const Point at = ChartOrigin(i, chartsTop, chartHeight);
        const float length = i < lengths.size() ? lengths[i] : std::nanf("");
        Chart(out, waves[i], length, i + 1, at.x, at.y, shared);
    }
    out += "</g>\n";
}

// One record's card as laid out, those of its parts that reach into `band`.
void Card(std::string& out, const KelVibratorDesc& desc, const CardLayout& card, size_t index,
          size_t count, AmplitudeScale scale, const Band& band) {
    // The id comes from the number shown to the reader, not from the position in `records`, and
    // the slot groups extend it: "v2-slot0" is the first slot of vibrator 2.
    const std::string id = "v" + std::to_string(index);
    OpenCard(out, id, "vibrator", card);
    const double top = card.top;
    if (Shows(band, top, card.bandBottom)) {
        Text(out, kInnerLeft, top + 30, "type", desc.mType.empty() ? "(empty TYPE)" : desc.mType);
        Text(out, kInnerRight, top + 30, "s m end",
             "vibrator " + std::to_string(index) + " of " + std::to_string(count));
        DrawFacts(out, card.facts);
    }
    DrawTables(out, card.tables, band);

    // The scale the charts share, said where the charts begin.
    std::optional<ValueRange> shared;
    // Left empty, `shared` tells Chart to scale each wave by itself. The range is taken over the
    // whole vibrator, not just the charts on this page, so a card cut in two keeps one scale on
    // both pages.
    if (scale == AmplitudeScale::kShared) shared = SharedRange(desc.mAWaveDesc);
    if (Shows(band, card.scaleTop, card.scaleTop + 22)) {
        Text(out, kInnerLeft, card.scaleTop + 14, "s m",
             shared ? "amplitude: one scale for every wave of this vibrator, " +
                              AxisText(shared->lo) + " to " + AxisText(shared->hi)
                    : std::string("amplitude: each wave on a scale of its own"));
    }
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const SlotRowLayout& row = card.slots[slot];
        // A row outside the band is skipped with its group and label; within a row that shows,
        // SlotRow picks the lines of charts.
        if (!Shows(band, row.top, row.bottom)) continue;
        SlotRow(out, desc.mAWaveDesc, slot, id + "-slot" + std::to_string(slot), row,
                card.chartHeight, shared, band);
    }
    out += "</g>\n";
}

// What the marks mean, drawn with the marks themselves.
double Legend(std::string& out, double top) {
    const double y = top + 12;
    double x = kMargin;
    const auto label = [&](const std::string& text) {
        Text(out, x, y + 4, "s m", text);
        x += TextWidth(text, 10) + 14;
    };
    LegendTrace(out, "trace", x, y);
    x += 24;
    label("samples by index (min and max per pixel column)");
    Line(out, x, y, x + 18, y, "zero");
    x += 24;
    label("zero");
    x = LegendNonFiniteMarks(out, x, y);
    Rect(out, x, y - 7, 3, 14, "bar");
    x += 9;
    label(kWaveNumMarkMeaning);
    return top + 22;
}

// The height of the title band and the legend.
double HeadHeight(const std::string& warning) {
    // 22 is the height that Legend returns below its top, and 10 the gap before the first card. A
    // taller legend needs a larger number here, or it would run into the cards.
    return TitleBandHeight(!warning.empty()) + 22 + 10;
}

// Cards come from the records in order, and Page relies on that to pair card i with record i. The
// options are not needed, since neither the scale nor the numbering changes any height.
PictureLayout LayOut(const std::vector<KelVibratorDesc>& records, const std::string& warning) {
    std::vector<CardContent> contents;
    contents.reserve(records.size());
    for (const KelVibratorDesc& desc : records) {
        CardContent content = RecordContent(desc);
        for (size_t slot = 0; slot < kSlots; ++slot) {
            // The wave counts are all the layout needs to know of the charts; no sample is read
            // here.
            content.charts[slot] = desc.mAWaveDesc.mWaveParas[slot].size();
        }
        contents.push_back(std::move(content));
    }
    return LayOutPicture(HeadHeight(warning), std::move(contents));
}

// One page showing the picture's band from `top`, `height` high, with only what reaches into
// it. A page after the first gets a line of its own above the band, naming the file and the
// page.
std::string Page(const std::string& file, const std::vector<KelVibratorDesc>& records,
                 const std::string& warning, const PlotOptions& options,
                 const PictureLayout& layout, double top, double height, size_t page,
                 size_t pages) {
    const Band band = PageBand(top, height, pages);
    std::string out = PageStart(file + ": vibrator descriptions", kStyle, top, height, page, pages);

    const size_t fileCount = options.fileCount != 0 ? options.fileCount : records.size();
    if (Shows(band, 0, layout.cardsTop)) {
        // One vibrator of several is named by its place in the file, as its card names it: "1 of
        // 40 vibrators" beside "vibrator 5 of 40" would read as two places.
        std::string summary = Count(records.size(), "vibrator", "vibrators");
        if (records.size() == 1 && fileCount > 1) {
            const size_t number = options.numbers.empty() ? 1 : options.numbers[0];
            summary = "vibrator " + std::to_string(number) + " of " + std::to_string(fileCount);
        } else if (records.size() != fileCount) {
            summary = std::to_string(records.size()) + " of " +
                      Count(fileCount, "vibrator", "vibrators");
        }
        const double y = TitleBand(out, file, "m end", summary, warning);
        Legend(out, y);
        if (records.empty()) NoVibrators(out, layout.cardsTop);
    }
    // The cards stand in order: the first that reaches into the band is found by halving.
    const auto first =
            std::partition_point(layout.cards.begin(), layout.cards.end(),
                                 [&](const CardLayout& card) { return card.bottom <= band.top; });
    for (auto card = first; card != layout.cards.end() && card->top < band.bottom; ++card) {
        const size_t i = static_cast<size_t>(card - layout.cards.begin());
        const size_t number = i < options.numbers.size() ? options.numbers[i] : i + 1;
        Card(out, records[i], *card, number, fileCount, options.scale, band);
    }
    PageEnd(out, file, top, page, pages);
    return out;
}

}  // namespace

std::string PlotSvg(const std::string& file, const std::vector<KelVibratorDesc>& records,
                    const std::string& warning, const PlotOptions& options) {
    // No height is greater than infinity, so the result always holds a picture and can be
    // dereferenced unchecked.
    return *PlotSvgWithin(file, records, warning, options, std::numeric_limits<double>::infinity());
}

double PlotSvgHeight(const std::string& /*file*/, const std::vector<KelVibratorDesc>& records,
                     const std::string& warning, const PlotOptions& /*options*/) {
    // Runs the layout without drawing; the file's name and the options have no part in the height.
    return LayOut(records, warning).height;
}

std::optional<std::string> PlotSvgWithin(const std::string& file,
                                         const std::vector<KelVibratorDesc>& records,
                                         const std::string& warning, const PlotOptions& options,
                                         double maxHeight) {
    const PictureLayout layout = LayOut(records, warning);
    // Checked before any drawing, so a picture that is too tall costs only its layout. One exactly
    // maxHeight high still fits.
    if (layout.height > maxHeight) return std::nullopt;
    return Page(file, records, warning, options, layout, 0, layout.height, 1, 1);
}

std::vector<std::string> PlotSvgPages(const std::string& file,
                                      const std::vector<KelVibratorDesc>& records,
                                      const std::string& warning, const PlotOptions& options,
                                      double maxHeight) {
    // One layout serves every page, so a card that spans two pages stands at the same coordinates
    // in both.
    const PictureLayout layout = LayOut(records, warning);
    const std::vector<std::pair<double, double>> bands =
            PageBands(layout.height, layout.cuts, maxHeight);
    std::vector<std::string> pages;
    for (const auto& [bandTop, height] : bands) {
        // `pages` has not grown yet when its size is read, so the pages are numbered from 1; the
        // total is known beforehand from the bands.
        pages.push_back(Page(file, records, warning, options, layout, bandTop, height,
                             pages.size() + 1, bands.size()));
    }
    return pages;
}

}  // namespace vibdesc
