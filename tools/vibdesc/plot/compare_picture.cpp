// Two readings' picture: a layer over the plain picture's layout and parts.
#include "plot/compare_picture.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/number_text.h"
#include "core/record_diff.h"
#include "core/text.h"
#include "plot/draw.h"
#include "plot/layout.h"
#include "plot/parts.h"
#include "plot/svg_text.h"

namespace vibdesc {

// Two readings on the same charts: the old reading's waves drawn under the new one's in another
// colour, changed waves framed and labelled with what changed.
namespace {

using namespace plot;

constexpr char kCompareStyle[] =
        ".trace.old{stroke:#bc4c00;stroke-width:1.5;opacity:.85}.dot.old{fill:#bc4c00}"
        ".frame.fchg{stroke:#8250df;stroke-width:2}.frame.fadd{stroke:#1a7f37;stroke-width:2}"
        ".frame.fdel{stroke:#cf222e;stroke-width:2;stroke-dasharray:4 3}"
        ".delta{stroke:#8250df;stroke-dasharray:2 2}"
        ".tchg{fill:#8250df}.tadd{fill:#1a7f37}.tdel{fill:#cf222e}";

// A compared chart has a line more under its plot, for what changed.
constexpr double kCompareChartHeight = kChartHeight + 11;

// One wave of either reading: its samples and LENGTH, or null where the reading has no such wave.
struct WaveSide {
    const std::vector<float>* samples = nullptr;
    const float* length = nullptr;
};

WaveSide SideOf(const KelVibratorAWaveDesc* awave, size_t slot, size_t i) {
    WaveSide side;
    if (awave == nullptr) return side;
    if (slot < awave->mWaveParas.size() && i < awave->mWaveParas[slot].size()) {
        side.samples = &awave->mWaveParas[slot][i];
    }
    if (slot < awave->mWaveLengths.size() && i < awave->mWaveLengths[slot].size()) {
        side.length = &awave->mWaveLengths[slot][i];
    }
    return side;
}

size_t WaveCount(const KelVibratorAWaveDesc* awave, size_t slot) {
    if (awave == nullptr) return 0;
    const size_t paras = slot < awave->mWaveParas.size() ? awave->mWaveParas[slot].size() : 0;
    const size_t lengths = slot < awave->mWaveLengths.size() ? awave->mWaveLengths[slot].size() : 0;
    return std::max(paras, lengths);
}

// How a pair of waves compares, given their samples' diff: "same", "changed", "added" or
// "removed".
const char* WaveStatus(const WaveSide& a, const WaveSide& b, const NumbersDiff& diff,
                       double tolerance) {
    const bool hasOld = a.samples != nullptr || a.length != nullptr;
    const bool hasNew = b.samples != nullptr || b.length != nullptr;
    if (!hasOld) return "added";
    if (!hasNew) return "removed";
    const bool lengthChanged = a.length != nullptr && b.length != nullptr &&
                               !SameNumber(*a.length, *b.length, tolerance);
    return diff.Equal() && !lengthChanged ? "same" : "changed";
}

// The chart of one wave of both readings with its top-left corner at (x, y).
void CompareChart(std::string& out, const WaveSide& a, const WaveSide& b, size_t number,
                  double tolerance, double x, double y, const std::optional<ValueRange>& shared) {
    static const std::vector<float> kNone;
    const std::vector<float>& oldWave = a.samples != nullptr ? *a.samples : kNone;
    const std::vector<float>& newWave = b.samples != nullptr ? *b.samples : kNone;
    const NumbersDiff diff = CompareNumbers(oldWave, newWave, tolerance);
    const std::string status = WaveStatus(a, b, diff, tolerance);
    const bool changed = status == "changed";
    const bool added = status == "added";
    const bool removed = status == "removed";
    OpenChart(out, "chart " + status, x, y);

    // One value range for both readings: the vibrator's, or the chart's own.
    ValueRange both{0, 0};
    Widen(both, oldWave);
    Widen(both, newWave);
    const ValueRange range = shared ? *shared : Settled(both);
    const size_t span = std::max(oldWave.size(), newWave.size());

    // The title line: the number count and LENGTH, each as "old → new" where it changed, the
    // old LENGTH left out where both would not fit.
    const std::string arrow = kArrow;
    const std::string title = "wave " + std::to_string(number);
    const std::string numbers =
            !removed && !added && oldWave.size() != newWave.size()
                    ? std::to_string(oldWave.size()) + arrow + std::to_string(newWave.size())
                    : Count(removed ? oldWave.size() : newWave.size(), "number", "numbers");
    const float* shownLength = removed ? a.length : b.length;
    const std::string newLength = shownLength != nullptr ? NumberText(*shownLength) : "?";
    std::string length = "LENGTH " + newLength;
    if (changed && a.length != nullptr && b.length != nullptr && *a.length != *b.length) {
        length = "LENGTH " + NumberText(*a.length) + arrow + newLength;
        const double room = kPlotLeft + kPlotColumns - 8;
        if (TextWidth(title + " \xC2\xB7 " + numbers, 10, true) + TextWidth(length, 10) > room) {
            length = "LENGTH" + arrow + newLength;
        }
    }
    ChartTitle(out, title, numbers, length);

    const char* frame = changed   ? "frame fchg"
                        : added   ? "frame fadd"
                        : removed ? "frame fdel"
                                  : "frame";
    const double zeroY = PlotFrame(out, frame, range);

    // The old reading under the new one, so that where they agree the new one covers it.
    if (changed || removed) {
        Trace trace = TraceWave(oldWave, range.lo, range.hi);
        ShareIndexAxis(trace, oldWave.size(), span);
        DrawTrace(out, trace, oldWave.size() <= kDotLimit, " old", zeroY);
    }
    if (!removed) {
        Trace trace = TraceWave(newWave, range.lo, range.hi);
        ShareIndexAxis(trace, newWave.size(), span);
        DrawTrace(out, trace, newWave.size() <= kDotLimit, "", zeroY);
    }
    if (changed && diff.differ > 0) {
        const double mx = span <= 1 ? kPlotLeft + kPlotColumns / 2.0
                                    : kPlotLeft + static_cast<double>(diff.maxAt) * kPlotColumns /
                                                          static_cast<double>(span - 1);
        Line(out, mx, kPlotTop, mx, kPlotBottom, "delta");
    }

    ValueLabels(out, range);
    const double labelY = IndexLabels(out, span);
    std::string note;
    const char* noteClass = "l tchg mid";
    if (added) {
        note = "added";
        noteClass = "l tadd mid";
    } else if (removed) {
        note = "removed";
        noteClass = "l tdel mid";
    } else if (diff.differ > 0) {
        note = Count(diff.differ, "differs", "differ") + " \xC2\xB7 max |\xCE\x94| " +
               DifferenceText(diff.oldAtMax, diff.newAtMax) + " at " + std::to_string(diff.maxAt);
    } else if (changed) {
        note = oldWave.size() != newWave.size() ? "length changed" : "LENGTH changed";
    }
    // Below the index labels, which a long note would otherwise cover.
    if (!note.empty()) Text(out, kPlotLeft + kPlotColumns / 2.0, labelY + 11, noteClass, note);
    out += "</g>\n";
}

// One strength slot of both readings from `top`. Returns the bottom.
double CompareSlotRow(std::string& out, const KelVibratorAWaveDesc* a,
                      const KelVibratorAWaveDesc* b, size_t slot, double tolerance,
                      const std::string& id, double top, const std::optional<ValueRange>& shared) {
    const size_t oldCount = WaveCount(a, slot);
    const size_t newCount = WaveCount(b, slot);
    const size_t count = std::max(oldCount, newCount);
    const double bottom = SlotRowBottom(top, count, kCompareChartHeight);

    out += "<g id=\"" + id + "\" class=\"slot\">\n";
    Line(out, kInnerLeft, top, kInnerRight, top, "rule");
    const bool countChanged = a != nullptr && b != nullptr && oldCount != newCount;
    const size_t shownCount = b != nullptr ? newCount : oldCount;
    SlotLabel(out, slot, top, countChanged ? "s tchg b" : "s",
              (countChanged ? std::to_string(oldCount) + kArrow : std::string()) +
                      Count(shownCount, "wave", "waves"));

    const double chartsTop = SlotChartsTop(top);
    if (count == 0) EmptySlot(out, chartsTop);
    for (size_t i = 0; i < count; ++i) {
        const Point at = ChartOrigin(i, chartsTop, kCompareChartHeight);
        CompareChart(out, SideOf(a, slot, i), SideOf(b, slot, i), i + 1, tolerance, at.x, at.y,
                     shared);
    }
    out += "</g>\n";
    return bottom;
}

// Lines of the changes that the charts do not show, at most this many.
constexpr size_t kChangeLines = 12;

bool OnTheCharts(const Change& change) {
    return change.path.size() >= 2 && change.path[0] == "aWaveDesc" &&
           (change.path[1] == "waveParas" || change.path[1] == "waveLengths");
}

// One pair's card from `top`: the header and tables of the new reading (the old one for a
// removed vibrator), the changes outside the waves as lines, then both readings' slots.
double CompareCard(std::string& out, const RecordPair& pair, const std::vector<Change>& changes,
                   size_t index, size_t count, double tolerance, AmplitudeScale scale, double top) {
    const KelVibratorDesc& desc = pair.newRecord != nullptr ? *pair.newRecord : *pair.oldRecord;
    const std::string id = "v" + std::to_string(index);
    std::vector<std::string> lines;
    size_t pairChanges = 0;
    for (const Change& change : changes) {
        if (change.vibrator != pair.label) continue;
        ++pairChanges;
        if (!OnTheCharts(change)) lines.push_back(change.text);
    }
    const char* status = pair.oldRecord == nullptr   ? "added"
                         : pair.newRecord == nullptr ? "removed"
                         : pairChanges > 0           ? "changed"
                                                     : "same";
    const std::string statusText = pair.oldRecord == nullptr   ? std::string("added")
                                   : pair.newRecord == nullptr ? std::string("removed")
                                   : pairChanges > 0 ? Count(pairChanges, "change", "changes")
                                                     : std::string("unchanged");
    const char* statusClass = pair.oldRecord == nullptr   ? "s b tadd end"
                              : pair.newRecord == nullptr ? "s b tdel end"
                              : pairChanges > 0           ? "s b tchg end"
                                                          : "s m end";

    std::string body;
    Text(body, kInnerLeft, top + 30, "type", pair.label);
    Text(body, kInnerRight, top + 18, "s m end",
         "vibrator " + std::to_string(index) + " of " + std::to_string(count));
    Text(body, kInnerRight, top + 34, statusClass, statusText);
    const double bandBottom = HeaderFacts(body, desc, top + 42) + 4;
    double y = bandBottom + 8;
    for (size_t i = 0; i < lines.size() && i < kChangeLines; ++i) {
        Text(body, kInnerLeft, y + 12, "s tchg", lines[i]);
        y += 16;
    }
    if (lines.size() > kChangeLines) {
        Text(body, kInnerLeft, y + 12, "s m i",
             "\xE2\x80\xA6 and " + std::to_string(lines.size() - kChangeLines) +
                     " more ('vibdesc diff' lists them all)");
        y += 16;
    }
    Cuts unusedCuts;  // a compared picture is one page
    y = Tables(body, RecordTables(desc), y + 6, unusedCuts) + 16;
    const KelVibratorAWaveDesc* a =
            pair.oldRecord != nullptr ? &pair.oldRecord->mAWaveDesc : nullptr;
    const KelVibratorAWaveDesc* b =
            pair.newRecord != nullptr ? &pair.newRecord->mAWaveDesc : nullptr;
    // The shared scale spans both readings, so that old and new compare at a glance.
    std::optional<ValueRange> shared;
    if (scale == AmplitudeScale::kShared) {
        ValueRange range{0, 0};
        for (const KelVibratorAWaveDesc* side : {a, b}) {
            if (side == nullptr) continue;
            for (const std::vector<std::vector<float>>& waves : side->mWaveParas) {
                for (const std::vector<float>& wave : waves) Widen(range, wave);
            }
        }
        shared = Settled(range);
    }
    for (size_t slot = 0; slot < KelVibratorAWaveDesc::kSlotCount; ++slot) {
        y = CompareSlotRow(body, a, b, slot, tolerance, id + "-slot" + std::to_string(slot), y,
                           shared);
    }
    return FramedCard(out, id, std::string("vibrator ") + status, body, top, bandBottom, y);
}

// Which colour is which file, and what the frames mean.
double CompareLegend(std::string& out, const std::string& oldFile, const std::string& newFile,
                     double top) {
    double y = top + 12;
    const auto entry = [&](const std::string& cls, const std::string& text) {
        LegendTrace(out, cls, kMargin, y);
        Text(out, kMargin + 24, y + 4, "s", text);
        y += 18;
    };
    entry("trace old", "old: " + oldFile);
    entry("trace", "new: " + newFile);
    double x = kMargin;
    const auto frame = [&](const char* cls, const char* text) {
        Rect(out, x, y - 6, 18, 12, cls);
        x += 24;
        Text(out, x, y + 4, "s m", text);
        x += TextWidth(text, 10) + 18;
    };
    frame("frame fchg", "changed wave (dashed line: its largest difference)");
    frame("frame fadd", "added");
    frame("frame fdel", "removed");
    return y + 10;
}

}  // namespace

std::string PlotCompareSvg(const std::string& oldFile,
                           const std::vector<KelVibratorDesc>& oldRecords,
                           const std::string& newFile,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           const std::string& warning, AmplitudeScale scale) {
    const std::vector<RecordPair> pairs = MatchRecords(oldRecords, newRecords);
    const std::vector<Change> changes = DiffRecords(oldRecords, newRecords, tolerance);
    std::string body;
    double y = TitleBand(body, oldFile + kArrow + newFile, changes.empty() ? "m end" : "tchg end",
                         changes.empty() ? std::string("the same records")
                                         : Count(changes.size(), "change", "changes"),
                         warning);
    y = CompareLegend(body, oldFile, newFile, y) + 10;
    if (pairs.empty()) y = NoVibrators(body, y);
    for (size_t i = 0; i < pairs.size(); ++i) {
        y = CompareCard(body, pairs[i], changes, i + 1, pairs.size(), tolerance, scale, y) + 16;
    }
    const std::string height = Num(PictureHeight(y));

    std::string out = SvgStart("0", height);
    out += "<title>" + Escaped(oldFile) + kArrow + Escaped(newFile) +
           ": vibrator descriptions compared</title>\n";
    out += std::string("<style>") + kStyle + kCompareStyle + "</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += body;
    out += "</svg>\n";
    return out;
}

}  // namespace vibdesc
