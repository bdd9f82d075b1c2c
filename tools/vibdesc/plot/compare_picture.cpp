// Two readings' picture: a layer over the plain picture's layout and parts.
#include "plot/compare_picture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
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

// ComparePage appends these rules to kStyle. The class names are spelled out again in
// CompareChart, CompareSlotRow, CompareCard and CompareLegend, so a rename has to be made there
// too.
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
    // Both point into the record's own tables, so the record must outlive them. Each can be null
    // without the other, as a slot may list more samples than LENGTHs or the reverse.
    const std::vector<float>* samples = nullptr;
    const float* length = nullptr;
};

// Each table is checked for the slot and for the wave on its own, so uneven tables are never read
// past their ends. With three waves of samples and two LENGTHs in a slot, i = 2 gives samples and
// a null length.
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

// The longer of the two tables counts, so that a wave with only samples or only a LENGTH still
// gets its chart; SideOf leaves the other half null. Three waves of samples and two LENGTHs make
// 3.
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
    // A side exists if it has samples or a LENGTH. At least one side has to exist, which holds for
    // a chart numbered below the larger WaveCount of the two readings. The LENGTHs are compared
    // only where both are there, so no null pointer is read.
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
                  double tolerance, const std::optional<ValueRange>& shared, double x, double y) {
    // Stands in for the samples of a missing wave, so that the code below can treat both sides
    // alike. It is a named static object, so that both branches of each choice are lvalues and the
    // references bind to the samples without copying them.
    static const std::vector<float> kNone;
    const std::vector<float>& oldWave = a.samples != nullptr ? *a.samples : kNone;
    const std::vector<float>& newWave = b.samples != nullptr ? *b.samples : kNone;
    const NumbersDiff diff = CompareNumbers(oldWave, newWave, tolerance);
    const std::string status = WaveStatus(a, b, diff, tolerance);
    const bool changed = status == "changed";
    const bool added = status == "added";
    const bool removed = status == "removed";
    // The status is also the chart's class in the SVG.
    OpenChart(out, "chart " + status, x, y);

    // One value range for both readings: the pair's, or the two waves'.
    ValueRange both{0, 0};
    // Both waves go into one range, and both traces are drawn with its lo and hi, so that equal
    // samples lie at equal heights and a gap between the traces is a real difference. The shared
    // range already covers the pair, so nothing is gathered then.
    if (!shared) {
        Widen(both, oldWave);
        Widen(both, newWave);
    }
    const ValueRange range = shared ? *shared : Settled(both);
    // The longer wave sets the index axis for both. With 100 old and 80 new samples both traces
    // are placed on an axis of 100, so that sample 50 of one stands above sample 50 of the other.
    const size_t span = std::max(oldWave.size(), newWave.size());

    // The title line: the number count and LENGTH, each as "old → new" where it changed, the
    // old LENGTH left out where both would not fit.
    const std::string arrow = kArrow;
    const std::string title = "wave " + std::to_string(number);
    // Two counts are shown only where both waves exist and their sizes differ, as in "100 → 80";
    // otherwise it is one count with its noun, taken from the old wave if that is the one left.
    const std::string numbers =
            !removed && !added && oldWave.size() != newWave.size()
                    ? std::to_string(oldWave.size()) + arrow + std::to_string(newWave.size())
                    : Count(removed ? oldWave.size() : newWave.size(), "number", "numbers");
    const float* shownLength = removed ? a.length : b.length;
    const std::string newLength = shownLength != nullptr ? NumberText(*shownLength) : "?";
    std::string length = "LENGTH " + newLength;
    // Compared exactly, without the tolerance: once a wave counts as changed, its title shows both
    // LENGTHs even if they differ by less than the tolerance. In a wave that counts as the same
    // only the new one is shown.
    if (changed && a.length != nullptr && b.length != nullptr && *a.length != *b.length) {
        length = "LENGTH " + NumberText(*a.length) + arrow + newLength;
        const double room = kPlotLeft + kPlotColumns - 8;
        // Measured together with the title, since all of it shares one line. Where it does not
        // fit, the arrow stays and only the old value goes, so the title still tells that LENGTH
        // changed.
        if (TextWidth(title + " \xC2\xB7 " + numbers, 10, true) + TextWidth(length, 10) > room) {
            length = "LENGTH" + arrow + newLength;
        }
    }
    ChartTitle(out, title, numbers, length);

    // Each reading's trace where it is drawn: the old one where it differs, the new one unless
    // the wave is gone.
    std::optional<Trace> oldTrace;
    std::optional<Trace> newTrace;
    // A changed wave gets both traces, a removed one only the old, an added or unchanged one only
    // the new. In an unchanged wave the old trace would differ from the new by no more than the
    // tolerance.
    if (changed || removed) {
        oldTrace = TraceWave(oldWave, range.lo, range.hi);
        ShareIndexAxis(*oldTrace, oldWave.size(), span);
    }
    if (!removed) {
        newTrace = TraceWave(newWave, range.lo, range.hi);
        ShareIndexAxis(*newTrace, newWave.size(), span);
    }
    // The wave that the card shows is marked as the plain picture marks it.
    const Trace& shown = removed ? *oldTrace : *newTrace;
    const bool nonFinite = HasNonFinite(shown);
    std::string frame = changed   ? "frame fchg"
                        : added   ? "frame fadd"
                        : removed ? "frame fdel"
                                  : "frame";
    // Added to whichever frame the status chose, so that a wave can be marked as changed and as
    // holding non-finite values at once.
    if (nonFinite) frame += " nf";
    const double zeroY = PlotFrame(out, frame.c_str(), range);

    // The old reading under the new one, so that where they agree the new one covers it.
    if (oldTrace) DrawTrace(out, *oldTrace, oldWave.size() <= kDotLimit, " old", zeroY);
    // Each wave is held to kDotLimit by its own size, so a short wave can be drawn differently
    // from the long one it is compared with.
    if (newTrace) DrawTrace(out, *newTrace, newWave.size() <= kDotLimit, "", zeroY);
    if (changed && diff.differ > 0) {
        // The x of the largest difference on the shared axis: with a span of 101 and maxAt 50 it
        // is 50/100 of the way across the plot. A span of 1 would divide by zero, so a lone sample
        // is marked in the middle.
        const double mx = span <= 1 ? kPlotLeft + kPlotColumns / 2.0
                                    : kPlotLeft + static_cast<double>(diff.maxAt) * kPlotColumns /
                                                          static_cast<double>(span - 1);
        Line(out, mx, kPlotTop, mx, kPlotBottom, "delta");
    }

    ValueLabels(out, range);
    // The notes below are placed from this height, so the labels come first. The note on the
    // change goes 11 under it, the same 11 that kCompareChartHeight adds to the plain chart.
    const double labelY = IndexLabels(out, span);
    if (nonFinite) NonFiniteNote(out, shown, labelY);
    // Holds at most one note, the first that applies: added or removed, then differing samples,
    // then a change of size or LENGTH. It stays empty for an unchanged wave, and no text is
    // written.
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
        // Reached when no sample was counted as differing, so the change lies in the sizes or in
        // the field. The lower-case "length" is the number of samples, the upper-case LENGTH the
        // value read from the file.
        note = oldWave.size() != newWave.size() ? "length changed" : "LENGTH changed";
    }
    // Below the index labels, which a long note would otherwise cover.
    if (!note.empty()) Text(out, kPlotLeft + kPlotColumns / 2.0, labelY + 11, noteClass, note);
    out += "</g>\n";
}

// One strength slot of both readings as laid out: its label, then those of its charts that
// reach into `band`.
void CompareSlotRow(std::string& out, const KelVibratorAWaveDesc* a, const KelVibratorAWaveDesc* b,
                    size_t slot, double tolerance, const std::optional<ValueRange>& shared,
                    const std::string& id, const SlotRowLayout& row, const Band& band) {
    const size_t oldCount = WaveCount(a, slot);
    const size_t newCount = WaveCount(b, slot);
    // The layout's count, the larger of the two readings', decides how many charts there are. A
    // reading with fewer waves has empty sides for the rest, which CompareChart shows as added or
    // removed.
    const size_t count = row.count;
    const double top = row.top;
    // The reading that the card shows is marked as the plain picture marks it.
    const KelVibratorAWaveDesc* shown = b != nullptr ? b : a;
    // Tested on the new reading where there is one, so a mismatch that the old file had and the
    // new one no longer has is not marked.
    const bool mismatch = shown != nullptr && WaveNumMarked(*shown, slot);

    out += "<g id=\"" + id + "\" class=\"slot" + (mismatch ? " mismatch" : "") + "\">\n";
    Line(out, kInnerLeft, top, kInnerRight, top, "rule");
    // Needs both vibrators: one that was added or removed as a whole shows its plain count and not
    // a change from or to 0.
    const bool countChanged = a != nullptr && b != nullptr && oldCount != newCount;
    const size_t shownCount = b != nullptr ? newCount : oldCount;
    // A changed count takes the label's colour even where the slot is a mismatch too; the mismatch
    // still shows through the group's class and its own mark. Counts of 3 and 4 give "3 → 4
    // waves".
    SlotLabel(out, slot, top,
              countChanged ? "s tchg b"
              : mismatch   ? "s warn b"
                           : "s",
              (countChanged ? std::to_string(oldCount) + kArrow : std::string()) +
                      Count(shownCount, "wave", "waves"));
    if (mismatch) WaveNumMark(out, row, shown->mWaveNum);

    const double chartsTop = SlotChartsTop(top);
    if (count == 0) EmptySlot(out, chartsTop);
    // Rounds up, so that a last line that is not full counts as well: if a line held 4 charts, 9
    // charts would make (9 + 3) / 4 = 3 lines.
    const size_t lines = (count + kChartsPerLine - 1) / kChartsPerLine;
    const auto [first, last] =
            InBand(band, chartsTop, kCompareChartHeight + kChartGapY, kCompareChartHeight, lines);
    // first and last are whole lines, last not included, so the end is cut to count for a line
    // that is not full. In that example three lines would reach to chart 12 where only 9 exist.
    for (size_t i = first * kChartsPerLine; i < std::min(count, last * kChartsPerLine); ++i) {
        // The place comes from the chart's number within the slot and not within the band, so a
        // chart has the same coordinates whichever page draws it.
        const Point at = ChartOrigin(i, chartsTop, kCompareChartHeight);
        CompareChart(out, SideOf(a, slot, i), SideOf(b, slot, i), i + 1, tolerance, shared, at.x,
                     at.y);
    }
    out += "</g>\n";
}

// Lines of the changes that the charts do not show, at most this many.
constexpr size_t kChangeLines = 12;

// The size is tested first, as a path can be shorter than two steps. Other changes under aWaveDesc
// are not drawn on a chart, so they count as lines for the card.
bool OnTheCharts(const Change& change) {
    return change.path.size() >= 2 && change.path[0] == "aWaveDesc" &&
           (change.path[1] == "waveParas" || change.path[1] == "waveLengths");
}

// The record whose header and tables a pair's card shows: the new one, or the old one of a
// removed vibrator.
const KelVibratorDesc& Shown(const RecordPair& pair) {
    // One of the two records has to be there; a pair without either would dereference null.
    return pair.newRecord != nullptr ? *pair.newRecord : *pair.oldRecord;
}

// The lines under a card's header: the changes outside the waves.
std::vector<const Change*> ChangeLines(const std::vector<const Change*>& changes) {
    // Used by the layout to reserve the lines and by CompareCard to write them, so both go by the
    // same choice. The order of the changes is kept, and the pointers are those of the comparison.
    std::vector<const Change*> lines;
    for (const Change* change : changes) {
        if (!OnTheCharts(*change)) lines.push_back(change);
    }
    return lines;
}

// How many lines the card gives them: at most kChangeLines, and one that counts the rest.
size_t LineCount(size_t changeLines) {
    // Twelve changes take 12 lines. Fifteen take 13: the first twelve, and one that says "and 3
    // more".
    return std::min(changeLines, kChangeLines) + (changeLines > kChangeLines ? 1 : 0);
}

// The range that every wave of both readings of a pair shares.
ValueRange PairRange(const RecordPair& pair) {
    // Takes in the waves of all slots of both records, which makes heights comparable across the
    // whole card but not between two cards. A missing record adds nothing, so an added vibrator is
    // scaled by its new waves alone.
    ValueRange range{0, 0};
    for (const KelVibratorDesc* record : {pair.oldRecord, pair.newRecord}) {
        if (record == nullptr) continue;
        for (const std::vector<std::vector<float>>& waves : record->mAWaveDesc.mWaveParas) {
            for (const std::vector<float>& wave : waves) Widen(range, wave);
        }
    }
    return Settled(range);
}

// One pair's card as laid out, those of its parts that reach into `band`.
void CompareCard(std::string& out, const RecordPair& pair,
                 const std::vector<const Change*>& changes, const CardLayout& card, size_t index,
                 size_t count, const CompareOptions& options, const Band& band) {
    // The index is the pair's number in the whole comparison, so the ids of cards and slots ("v3",
    // "v3-slot0") stay the same whether the vibrator is drawn alone or among the others.
    const std::string id = "v" + std::to_string(index);
    const size_t pairChanges = changes.size();
    // A missing record is asked about before the number of changes, here and in the two choices
    // below, so that the card's class, text and colour agree.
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

    OpenCard(out, id, std::string("vibrator ") + status, card);
    const double top = card.top;
    // Each part of the card is tested against the band by itself, since a card can run over
    // several pages. The group is opened and closed on each of them, which keeps every page
    // complete SVG.
    if (Shows(band, top, card.bandBottom)) {
        Text(out, kInnerLeft, top + 30, "type", pair.label);
        Text(out, kInnerRight, top + 18, "s m end",
             "vibrator " + std::to_string(index) + " of " + std::to_string(count));
        Text(out, kInnerRight, top + 34, statusClass, statusText);
        DrawFacts(out, card.facts);
    }
    const std::vector<const Change*> lines = ChangeLines(changes);
    double y = card.linesTop;
    // y moves on even where a line is outside the band, so that the lines on a later page stand
    // where the layout put them. The step of 16 has to agree with the height that the layout gives
    // to a line.
    for (size_t i = 0; i < lines.size() && i < kChangeLines; ++i) {
        if (Shows(band, y, y + 16)) Text(out, kInnerLeft, y + 12, "s tchg", lines[i]->text);
        y += 16;
    }
    // After the loop y stands just under the twelfth line, the place that LineCount adds for this
    // one.
    if (lines.size() > kChangeLines && Shows(band, y, y + 16)) {
        Text(out, kInnerLeft, y + 12, "s m i",
             "\xE2\x80\xA6 and " + std::to_string(lines.size() - kChangeLines) +
                     " more ('vibdesc diff' lists them all)");
    }
    DrawTables(out, card.tables, band);

    // Left empty for the per-wave scale, which is how CompareChart knows to work out a range from
    // its own two waves.
    std::optional<ValueRange> shared;
    if (options.scale == AmplitudeScale::kShared) shared = PairRange(pair);
    if (Shows(band, card.scaleTop, card.scaleTop + 22)) {
        Text(out, kInnerLeft, card.scaleTop + 14, "s m",
             shared ? "amplitude: one scale for every wave of this vibrator in both readings, " +
                              AxisText(shared->lo) + " to " + AxisText(shared->hi)
                    : std::string("amplitude: each wave on a scale of its own, old and new "
                                  "on the same"));
    }
    // Null for a vibrator that one reading lacks. SideOf and WaveCount take null as having no
    // waves, so every chart of such a card comes out as added or removed.
    const KelVibratorAWaveDesc* a =
            pair.oldRecord != nullptr ? &pair.oldRecord->mAWaveDesc : nullptr;
    const KelVibratorAWaveDesc* b =
            pair.newRecord != nullptr ? &pair.newRecord->mAWaveDesc : nullptr;
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const SlotRowLayout& row = card.slots[slot];
        // Slots outside the band are passed over whole, before any of their charts is compared or
        // traced.
        if (!Shows(band, row.top, row.bottom)) continue;
        CompareSlotRow(out, a, b, slot, options.tolerance, shared,
                       id + "-slot" + std::to_string(slot), row, band);
    }
    out += "</g>\n";
}

// Which colour is which file, and what the frames mean.
double CompareLegend(std::string& out, const std::string& oldFile, const std::string& newFile,
                     double top) {
    // Two files at 18 each bring y from top + 12 to top + 48, the line of the frames. The result
    // is top + 58, and CompareHeadHeight reserves that same 58, so a line added here has to be
    // added there.
    double y = top + 12;
    const auto entry = [&](const std::string& cls, const std::string& text) {
        LegendTrace(out, cls, kMargin, y);
        Text(out, kMargin + 24, y + 4, "s", text);
        y += 18;
    };
    entry("trace old", "old: " + oldFile);
    entry("trace", "new: " + newFile);
    double x = kMargin;
    // Lays the marks out from left to right: a swatch 18 wide, 6 of space, the text by its
    // measured width, then 18 before the next. x is shared with the marks after these, so the
    // order of the calls is the order on the line.
    const auto frame = [&](const char* cls, const char* text) {
        Rect(out, x, y - 6, 18, 12, cls);
        x += 24;
        Text(out, x, y + 4, "s m", text);
        x += TextWidth(text, 10) + 18;
    };
    frame("frame fchg", "changed wave (dashed line: its largest difference)");
    frame("frame fadd", "added");
    frame("frame fdel", "removed");
    x = LegendNonFiniteMarks(out, x, y);
    Rect(out, x, y - 7, 3, 14, "bar");
    Text(out, x + 9, y + 4, "s m", kWaveNumMarkMeaning);
    return y + 10;
}

// The height of the title band and the legend.
double CompareHeadHeight(const std::string& warning) {
    // 58 is what CompareLegend takes and 10 the space before the first card. The title band's
    // height depends on whether there is a warning, so the layout needs the same warning as the
    // drawing.
    return TitleBandHeight(!warning.empty()) + 58 + 10;
}

// The pairs drawn: those the options name, or every one.
std::vector<size_t> Drawn(const Comparison& comparison, const CompareOptions& options) {
    // An empty list means every pair, so the options cannot ask for none. The indexes are used
    // unchecked and must be below the number of pairs.
    if (!options.pairs.empty()) return options.pairs;
    std::vector<size_t> all(comparison.pairs.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

// Makes one card for each entry of drawn, in that order; ComparePage relies on this to get from a
// card back to its pair.
PictureLayout LayOutCompared(const Comparison& comparison, const std::vector<size_t>& drawn,
                             const std::string& warning) {
    std::vector<CardContent> contents;
    contents.reserve(drawn.size());
    for (const size_t i : drawn) {
        const RecordPair& pair = comparison.pairs[i];
        // Header, facts and tables follow the record that the card shows. The lines, the chart
        // height and the chart counts are then set for two readings, as the record alone knows
        // only its own waves.
        CardContent content = RecordContent(Shown(pair));
        content.lines = LineCount(ChangeLines(comparison.ofPair[i]).size());
        content.chartHeight = kCompareChartHeight;
        const KelVibratorAWaveDesc* a =
                pair.oldRecord != nullptr ? &pair.oldRecord->mAWaveDesc : nullptr;
        const KelVibratorAWaveDesc* b =
                pair.newRecord != nullptr ? &pair.newRecord->mAWaveDesc : nullptr;
        for (size_t slot = 0; slot < kSlots; ++slot) {
            // Room for the longer of the two: 3 old waves and 5 new ones reserve 5 charts, the
            // last two of which are drawn as added.
            content.charts[slot] = std::max(WaveCount(a, slot), WaveCount(b, slot));
        }
        contents.push_back(std::move(content));
    }
    return LayOutPicture(CompareHeadHeight(warning), std::move(contents));
}

// One page of the compared picture, as Page draws one of the plain picture.
std::string ComparePage(const std::string& oldFile, const std::string& newFile,
                        const Comparison& comparison, const std::vector<size_t>& drawn,
                        const std::string& warning, const CompareOptions& options,
                        const PictureLayout& layout, double top, double height, size_t page,
                        size_t pages) {
    const Band band = PageBand(top, height, pages);
    const std::string title = oldFile + kArrow + newFile;
    std::string out = PageStart(title + ": vibrator descriptions compared",
                                std::string(kStyle) + kCompareStyle, top, height, page, pages);
    // The title and legend belong to the space above the cards, so pages that begin below cardsTop
    // leave them out.
    if (Shows(band, 0, layout.cardsTop)) {
        // Counts the changes of the drawn pairs only, so that a picture of one vibrator gives its
        // own number in the title and not that of the whole comparison.
        size_t changes = 0;
        for (const size_t i : drawn) changes += comparison.ofPair[i].size();
        const double y = TitleBand(out, title, changes == 0 ? "m end" : "tchg end",
                                   changes == 0 ? std::string("the same records")
                                                : Count(changes, "change", "changes"),
                                   warning);
        CompareLegend(out, oldFile, newFile, y);
        if (drawn.empty()) NoVibrators(out, layout.cardsTop);
    }
    const auto first =
            std::partition_point(layout.cards.begin(), layout.cards.end(),
                                 [&](const CardLayout& card) { return card.bottom <= band.top; });
    // The search for the first card relies on the cards standing in order from top to bottom. It
    // passes over those that end at or above the band, and the loop stops at the first that begins
    // at or below its end, so each page visits only the cards that it shows.
    for (auto card = first; card != layout.cards.end() && card->top < band.bottom; ++card) {
        // A card's position is an index into drawn, not into the pairs. With drawn = {4} the only
        // card is at 0 and stands for pair 4, labelled "vibrator 5".
        const size_t i = drawn[static_cast<size_t>(card - layout.cards.begin())];
        CompareCard(out, comparison.pairs[i], comparison.ofPair[i], *card, i + 1,
                    comparison.pairs.size(), options, band);
    }
    PageEnd(out, title, top, page, pages);
    return out;
}

}  // namespace

// Matches the records, keeps the pairs of the asked type, and files each change under its pair.
// The pairs point to records, so both vectors must outlive the result.
Comparison CompareReadings(const std::vector<KelVibratorDesc>& oldRecords,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           Order order, const std::optional<std::string>& type) {
    Comparison comparison;
    // The changes from DiffRecords name their pair by an index into this list, so both calls have
    // to be given the same records.
    const std::vector<RecordPair> pairs = MatchRecords(oldRecords, newRecords);
    // Each pair's index among those kept; the changes follow their pairs.
    std::vector<size_t> kept(pairs.size());
    // With the types A, B, A and a filter on A, kept becomes {0, 0, 1}: the third pair is now the
    // second. The entry of a pair left out stays 0 and means nothing; it is not used, because that
    // pair's changes are left out by the same type.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (type && pairs[i].type != *type) continue;
        kept[i] = comparison.pairs.size();
        comparison.pairs.push_back(pairs[i]);
    }
    for (Change& change : DiffRecords(oldRecords, newRecords, tolerance, order)) {
        if (type && change.type != *type) continue;
        // From the index in the full list to the one among the kept pairs. Without this step
        // ofPair would be indexed wrongly, or past its end, as soon as a filter drops a pair.
        change.pair = kept[change.pair];
        comparison.changes.push_back(std::move(change));
    }
    comparison.ofPair.resize(comparison.pairs.size());
    // A loop of its own, after the last change was added: the pointers go into comparison.changes,
    // and a vector that grows moves its elements. For the same reason a copy of a Comparison would
    // have an ofPair that still points into the original.
    for (const Change& change : comparison.changes) {
        comparison.ofPair[change.pair].push_back(&change);
    }
    return comparison;
}

// The index must be below the number of pairs. An added or removed vibrator counts as changed
// through the entry in its list, like any other.
bool PairChanged(const Comparison& comparison, size_t pair) {
    return !comparison.ofPair[pair].empty();
}

std::optional<std::string> PlotCompareSvgWithin(const std::string& oldFile,
                                                const std::string& newFile,
                                                const Comparison& comparison,
                                                const std::string& warning,
                                                const CompareOptions& options, double maxHeight) {
    const std::vector<size_t> drawn = Drawn(comparison, options);
    const PictureLayout layout = LayOutCompared(comparison, drawn, warning);
    // The height is known from the layout alone, so a picture that is too tall costs no drawing.
    // One of exactly maxHeight is still drawn.
    if (layout.height > maxHeight) return std::nullopt;
    return ComparePage(oldFile, newFile, comparison, drawn, warning, options, layout, 0,
                       layout.height, 1, 1);
}

std::vector<std::string> PlotCompareSvgPages(const std::string& oldFile, const std::string& newFile,
                                             const Comparison& comparison,
                                             const std::string& warning,
                                             const CompareOptions& options, double maxHeight) {
    // The pairs and the layout are worked out once for all pages; every page is then a band cut
    // from the same tall picture, so positions agree from one page to the next.
    const std::vector<size_t> drawn = Drawn(comparison, options);
    const PictureLayout layout = LayOutCompared(comparison, drawn, warning);
    const std::vector<std::pair<double, double>> bands =
            PageBands(layout.height, layout.cuts, maxHeight);
    std::vector<std::string> pages;
    for (const auto& [bandTop, height] : bands) {
        // The pages made so far plus one is the number of this page, so the first is 1; the number
        // of bands is the total that each page is told.
        pages.push_back(ComparePage(oldFile, newFile, comparison, drawn, warning, options, layout,
                                    bandTop, height, pages.size() + 1, bands.size()));
    }
    return pages;
}

std::string PlotCompareSvg(const std::string& oldFile,
                           const std::vector<KelVibratorDesc>& oldRecords,
                           const std::string& newFile,
                           const std::vector<KelVibratorDesc>& newRecords, double tolerance,
                           const std::string& warning, AmplitudeScale scale) {
    const Comparison comparison = CompareReadings(oldRecords, newRecords, tolerance);
    CompareOptions options;
    options.tolerance = tolerance;
    options.scale = scale;
    // No height is greater than infinity, so the result always holds a picture and can be
    // dereferenced without a test. A finite limit here would need one.
    return *PlotCompareSvgWithin(oldFile, newFile, comparison, warning, options,
                                 std::numeric_limits<double>::infinity());
}

}  // namespace vibdesc
