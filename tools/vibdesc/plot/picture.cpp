// One reading's picture: a card per record, drawn over the layout and cut into pages.
#include "plot/picture.h"

#include <algorithm>
#include <cmath>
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
    const bool nonFinite = trace.posInf + trace.negInf + trace.nan > 0;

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
        std::string note;
        const auto add = [&](size_t count, const char* name) {
            if (count == 0) return;
            if (!note.empty()) note += " \xC2\xB7 ";
            note += std::to_string(count) + " " + name;
        };
        add(trace.posInf, "+inf");
        add(trace.negInf, "-inf");
        add(trace.nan, "nan");
        Text(out, kPlotLeft + kPlotColumns / 2.0, labelY, "s bad mid", note);
    } else if (trace.finite == 0) {
        Text(out, kPlotLeft + kPlotColumns / 2.0, kPlotTop + kPlotHeight / 2 + 4, "s m i mid",
             "no numbers");
    }
    out += "</g>\n";
}

// One strength slot's row from `top`: its label, then its charts in lines. Returns the bottom.
double SlotRow(std::string& out, const KelVibratorAWaveDesc& awave, size_t slot,
               const std::string& id, double top, const std::optional<ValueRange>& shared,
               Cuts& cuts) {
    const std::vector<std::vector<float>>& waves = awave.mWaveParas[slot];
    const std::vector<float>& lengths = awave.mWaveLengths[slot];
    const bool mismatch = static_cast<long long>(waves.size()) != awave.mWaveNum;
    const double bottom = SlotRowBottom(top, waves.size(), kChartHeight);

    out += "<g id=\"" + id + "\" class=\"slot" + (mismatch ? " mismatch" : "") + "\">\n";
    Line(out, kInnerLeft, top, kInnerRight, top, "rule");
    if (mismatch) Rect(out, kCardLeft + 4, top + 6, 3, bottom - top - 10, "bar");
    SlotLabel(out, slot, top, mismatch ? "s warn b" : "s", Count(waves.size(), "wave", "waves"));
    if (mismatch) {
        Text(out, kInnerLeft, top + 69, "s warn", "WAVE_NUM is " + std::to_string(awave.mWaveNum));
    }

    const double chartsTop = SlotChartsTop(top);
    if (waves.empty()) EmptySlot(out, chartsTop);
    for (size_t i = 0; i < waves.size(); ++i) {
        const Point at = ChartOrigin(i, chartsTop, kChartHeight);
        const float length = i < lengths.size() ? lengths[i] : std::nanf("");
        Chart(out, waves[i], length, i + 1, at.x, at.y, shared);
        if (i % kChartsPerLine == 0 && i > 0) cuts.push_back(at.y - kChartGapY / 2);
    }
    out += "</g>\n";
    return bottom;
}

// One record's card from `top`. Returns its bottom. Without `charts` the slot rows are only
// measured, not drawn: a row's height follows from its wave count, so the picture's height is
// known without tracing a single wave.
double Card(std::string& out, const KelVibratorDesc& desc, size_t index, size_t count,
            AmplitudeScale scale, double top, Cuts& cuts, bool charts = true) {
    const std::string id = "v" + std::to_string(index);
    std::string body;
    Text(body, kInnerLeft, top + 30, "type", desc.mType.empty() ? "(empty TYPE)" : desc.mType);
    Text(body, kInnerRight, top + 30, "s m end",
         "vibrator " + std::to_string(index) + " of " + std::to_string(count));

    const double bandBottom = HeaderFacts(body, desc, top + 42) + 4;

    cuts.push_back(bandBottom + 7);
    double y = Tables(body, RecordTables(desc), bandBottom + 14, cuts) + 16;

    // The scale the charts share, said where the charts begin.
    std::optional<ValueRange> shared;
    if (scale == AmplitudeScale::kShared) shared = SharedRange(desc.mAWaveDesc);
    cuts.push_back(y);
    Text(body, kInnerLeft, y + 14, "s m",
         shared ? "amplitude: one scale for every wave of this vibrator, " + AxisText(shared->lo) +
                          " to " + AxisText(shared->hi)
                : std::string("amplitude: each wave on a scale of its own"));
    y += 22;
    for (size_t slot = 0; slot < KelVibratorAWaveDesc::kSlotCount; ++slot) {
        cuts.push_back(y);
        y = charts ? SlotRow(body, desc.mAWaveDesc, slot, id + "-slot" + std::to_string(slot), y,
                             shared, cuts)
                   : SlotRowBottom(y, desc.mAWaveDesc.mWaveParas[slot].size(), kChartHeight);
    }
    return FramedCard(out, id, "vibrator", body, top, bandBottom, y);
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
    out += "<path class=\"mark\" d=\"" + UpMark(x + 4, y - 4) + DownMark(x + 14, y + 5) + "\"/>\n";
    x += 24;
    label("+inf, -inf");
    out += "<path class=\"mark\" d=\"" + Diamond(x + 4, y) + "\"/>\n";
    x += 14;
    label("nan");
    Rect(out, x, y - 7, 3, 14, "bar");
    x += 9;
    label("slot's wave count differs from WAVE_NUM");
    return top + 22;
}

// The whole picture's content, in picture coordinates, with its height and where it may be cut.
struct Body {
    std::string svg;
    double height = 0;
    Cuts cuts;
};

// The picture, or without `charts` only its height: each card is then laid out in a scratch text
// of its own and dropped, so that measuring a file takes the memory of one card.
Body Draw(const std::string& file, const std::vector<KelVibratorDesc>& records,
          const std::string& warning, const PlotOptions& options, bool charts = true) {
    Body drawn;
    std::string& body = drawn.svg;
    const size_t fileCount = options.fileCount != 0 ? options.fileCount : records.size();
    double y = TitleBand(body, file, "m end",
                         records.size() == fileCount
                                 ? Count(records.size(), "vibrator", "vibrators")
                                 : std::to_string(records.size()) + " of " +
                                           Count(fileCount, "vibrator", "vibrators"),
                         warning);
    y = Legend(body, y) + 10;
    if (records.empty()) y = NoVibrators(body, y);
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t number = i < options.numbers.size() ? options.numbers[i] : i + 1;
        drawn.cuts.push_back(y - 8);
        if (charts) {
            y = Card(body, records[i], number, fileCount, options.scale, y, drawn.cuts) + 16;
        } else {
            std::string scratch;
            Cuts ignored;
            y = Card(scratch, records[i], number, fileCount, options.scale, y, ignored, false) + 16;
        }
    }
    drawn.height = PictureHeight(y);
    std::sort(drawn.cuts.begin(), drawn.cuts.end());
    return drawn;
}

// One page showing the picture's band from `top`, `height` high. A page after the first gets a
// line of its own above the band, naming the file and the page.
std::string Page(const std::string& file, const Body& body, double top, double height, size_t page,
                 size_t pages) {
    const double header = page > 1 ? kContinuedHeight : 0;
    const std::string viewTop = Num(top - header);
    const std::string viewHeight = Num(height + header);
    std::string out = SvgStart(viewTop, viewHeight);
    out += "<title>" + Escaped(file) + ": vibrator descriptions";
    if (pages > 1) out += " (page " + std::to_string(page) + " of " + std::to_string(pages) + ")";
    out += "</title>\n";
    out += std::string("<style>") + kStyle + "</style>\n";
    out += "<rect x=\"0\" y=\"" + viewTop + "\" width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += body.svg;
    if (page > 1) {
        out += "<rect x=\"0\" y=\"" + viewTop + "\" width=\"100%\" height=\"" +
               Num(kContinuedHeight) + "\" fill=\"#fff\"/>\n";
        Text(out, kMargin, top - 10, "b", file);
        Text(out, kPageWidth - kMargin, top - 10, "m end",
             "page " + std::to_string(page) + " of " + std::to_string(pages) + ", continued");
    }
    out += "</svg>\n";
    return out;
}

}  // namespace

double PlotSvgHeight(const std::string& file, const std::vector<KelVibratorDesc>& records,
                     const std::string& warning, const PlotOptions& options) {
    return Draw(file, records, warning, options, false).height;
}

std::string PlotSvg(const std::string& file, const std::vector<KelVibratorDesc>& records,
                    const std::string& warning, const PlotOptions& options) {
    const Body body = Draw(file, records, warning, options);
    return Page(file, body, 0, body.height, 1, 1);
}

std::vector<std::string> PlotSvgPages(const std::string& file,
                                      const std::vector<KelVibratorDesc>& records,
                                      const std::string& warning, const PlotOptions& options,
                                      double maxHeight) {
    const Body body = Draw(file, records, warning, options);
    const std::vector<std::pair<double, double>> bands =
            PageBands(body.height, body.cuts, maxHeight);
    std::vector<std::string> pages;
    for (const auto& [bandTop, height] : bands) {
        pages.push_back(Page(file, body, bandTop, height, pages.size() + 1, bands.size()));
    }
    return pages;
}

}  // namespace vibdesc
