// Where things stand in a picture, measured apart from any drawing.
#include "plot/layout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vibdesc::plot {

// Expects range.lo <= range.hi, so a value below lo cannot also be above hi and one else-if is
// enough. The range can grow but not shrink, so calling this wave after wave gathers one range for
// them all.
void Widen(ValueRange& range, const std::vector<float>& wave) {
    // Most samples lie inside the range found so far: two comparisons pass them by, where taking
    // the minimum and maximum of each would chain every sample to the one before.
    double lo = range.lo;
    double hi = range.hi;
    for (const float v : wave) {
        const double value = v;
        if (value < lo) {
            // A NaN fails both comparisons and drops out by itself; an infinity passes one of
            // them, so it has to be turned away here or the range would become infinite.
            if (std::isfinite(v)) lo = value;
        } else if (value > hi) {
            if (std::isfinite(v)) hi = value;
        }
    }
    range.lo = lo;
    range.hi = hi;
}

ValueRange Settled(ValueRange range) {
    // Silent or empty waves leave lo equal to hi, and TraceWave divides by hi - lo.
    if (range.lo == range.hi) return {-1, 1};
    return range;
}

ValueRange SharedRange(const KelVibratorAWaveDesc& awave) {
    // Starting at zero rather than at the first sample keeps zero inside the range, even for a
    // wave that is positive throughout.
    ValueRange range{0, 0};
    for (const std::vector<std::vector<float>>& waves : awave.mWaveParas) {
        for (const std::vector<float>& wave : waves) Widen(range, wave);
    }
    return Settled(range);
}

Trace TraceWave(const std::vector<float>& wave, double lo, double hi) {
    Trace trace;
    // SVG's y grows downwards, so hi lands on kPlotTop and lo on kPlotBottom: in a range of -1 to
    // 1, zero stands at 18 + 1/2 * 62 = 49.
    const auto yOf = [&](double v) { return kPlotTop + (hi - v) / (hi - lo) * kPlotHeight; };
    // The first run, commonly the only one, holds at most a point per sample or two per pixel
    // column.
    std::vector<Point> run;
    run.reserve(std::min(wave.size(), static_cast<size_t>(2 * kPlotColumns)));
    const auto endRun = [&] {
        if (!run.empty()) trace.runs.push_back(std::move(run));
        // The move leaves `run` in an unspecified state; clearing it makes it ready for the next
        // run.
        run.clear();
    };
    // Counts a non-finite sample and marks its column once per kind.
    struct Seen {
        bool posInf = false, negInf = false, nan = false;
    };
    const auto mark = [&](float v, double x, Seen& seen) {
        // The NaN test must come first, because v > 0 is false for a NaN and would file it under
        // negative infinity.
        bool& kindSeen = std::isnan(v) ? seen.nan : (v > 0 ? seen.posInf : seen.negInf);
        size_t& count = std::isnan(v) ? trace.nan : (v > 0 ? trace.posInf : trace.negInf);
        std::vector<double>& xs =
                std::isnan(v) ? trace.nanX : (v > 0 ? trace.posInfX : trace.negInfX);
        // The count rises for each such sample, while its x is stored once per Seen: a column with
        // three NaNs adds 3 to the count and one mark.
        ++count;
        if (!kindSeen) xs.push_back(x);
        kindSeen = true;
    };

    const size_t n = wave.size();
    if (n <= static_cast<size_t>(kPlotColumns)) {
        for (size_t i = 0; i < n; ++i) {
            // The first sample stands at the plot's left edge and the last at its right; a single
            // sample goes in the middle, which also avoids dividing by n - 1 = 0.
            const double x = n == 1 ? kPlotLeft + kPlotColumns / 2.0
                                    : kPlotLeft + static_cast<double>(i) * kPlotColumns /
                                                          static_cast<double>(n - 1);
            if (std::isfinite(wave[i])) {
                ++trace.finite;
                run.push_back({x, yOf(wave[i])});
            } else {
                endRun();
                Seen seen;
                mark(wave[i], x, seen);
            }
        }
        endRun();
        return trace;
    }

    const size_t columns = static_cast<size_t>(kPlotColumns);
    for (size_t c = 0; c < columns; ++c) {
        // Integer division splits the samples without gap or overlap. With 400 samples, column 0
        // takes 0 and 1, column 1 takes 2 and 3. Since n exceeds the column count here, no column
        // is empty.
        const size_t begin = c * n / columns;
        const size_t end = (c + 1) * n / columns;
        const double x = kPlotLeft + static_cast<double>(c) + 0.5;
        // `end` stands for "no finite sample yet"; it is tested before wave[minAt] is read, as it
        // may lie past the wave's end.
        size_t minAt = end, maxAt = end;
        Seen seen;
        for (size_t i = begin; i < end; ++i) {
            const float v = wave[i];
            if (!std::isfinite(v)) {
                // Within a column that also has finite samples, a non-finite one leaves its mark
                // without breaking the line.
                mark(v, x, seen);
                continue;
            }
            ++trace.finite;
            if (minAt == end || v < wave[minAt]) minAt = i;
            if (maxAt == end || v > wave[maxAt]) maxAt = i;
        }
        if (minAt == end) {
            endRun();
            continue;
        }
        const size_t earlier = std::min(minAt, maxAt);
        const size_t later = std::max(minAt, maxAt);
        run.push_back({x, yOf(wave[earlier])});
        // A flat column needs a single point.
        if (wave[later] != wave[earlier]) run.push_back({x, yOf(wave[later])});
    }
    endRun();
    return trace;
}

void ShareIndexAxis(Trace& trace, size_t n, size_t span) {
    // Waves of equal length already share their axis, and a span of 1 would make the divisor below
    // zero.
    if (n == 0 || n == span || span <= 1) return;
    // For 5 samples in a span of 9 the scale is 4/8, so the last point moves from x 238 to 145,
    // where index 4 of the 9 stands. A lone sample moves from the middle to the left edge, as
    // index 0. A wave drawn by columns scales by n / span, since its x follows i / n.
    const double scale = n == 1 ? 0
                         : n <= static_cast<size_t>(kPlotColumns)
                                 ? static_cast<double>(n - 1) / static_cast<double>(span - 1)
                                 : static_cast<double>(n) / static_cast<double>(span);
    const auto moved = [&](double x) { return kPlotLeft + (x - kPlotLeft) * scale; };
    for (std::vector<Point>& run : trace.runs) {
        for (Point& p : run) p.x = moved(p.x);
    }
    for (std::vector<double>* xs : {&trace.posInfX, &trace.negInfX, &trace.nanX}) {
        for (double& x : *xs) x = moved(x);
    }
}

double TextWidth(std::string_view text, double size, bool bold) {
    size_t characters = 0;
    for (const char c : text) {
        // Skips UTF-8 continuation bytes, so a character of several bytes, such as "·", counts
        // once.
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++characters;
    }
    return static_cast<double>(characters) * size * (bold ? 0.66 : 0.6);
}

Point ChartOrigin(size_t i, double chartsTop, double chartHeight) {
    return {kChartsLeft + static_cast<double>(i % kChartsPerLine) * (kChartWidth + kChartGapX),
            chartsTop + static_cast<double>(i / kChartsPerLine) * (chartHeight + kChartGapY)};
}

double SlotRowBottom(double top, size_t count, double chartHeight) {
    // A slot without charts still takes one line's height. Four charts at three per line take two.
    const size_t lines = count == 0 ? 1 : (count + kChartsPerLine - 1) / kChartsPerLine;
    return top + static_cast<double>(lines) * (chartHeight + kChartGapY) + 4;
}

double PictureHeight(double bottom) {
    // LayOutPicture adds a gap of 16 below the last card; taking it off leaves kMargin there.
    return std::ceil(bottom + kMargin - 16);
}

namespace {

// Places labelled values in a line from `top`, wrapping at the card's edge. Returns the bottom.
double PlaceFacts(std::vector<Fact>& facts, double top) {
    double x = kInnerLeft;
    double y = top;
    for (Fact& fact : facts) {
        const double width =
                std::max(TextWidth(fact.label, 9.5),
                         TextWidth(fact.value, 12, std::string_view(fact.valueClass) == "on")) +
                26;
        // The first fact of a line stays put even if it is too wide, since wrapping it would gain
        // no room.
        if (x > kInnerLeft && x + width > kInnerRight) {
            x = kInnerLeft;
            y += 34;
        }
        fact.at = {x, y};
        x += width;
    }
    return y + 34;
}

// Places small tables side by side from `top`, wrapping at the card's edge; each row's bottom is
// a cut. Returns the bottom.
double PlaceTables(std::vector<Table>& tables, double top, Cuts& cuts) {
    double x = kInnerLeft;
    double y = top;
    double lineBottom = top;
    for (Table& table : tables) {
        double nameWidth = 0;
        double valueWidth = 0;
        for (const auto& [name, value] : table.rows) {
            nameWidth = std::max(nameWidth, TextWidth(name, 11));
            valueWidth = std::max(valueWidth, TextWidth(value, 11));
        }
        table.nameWidth = nameWidth + 14;
        const double titleWidth = TextWidth(table.title, 11, true) + TextWidth(table.note, 10) + 12;
        table.width = std::max(titleWidth, table.nameWidth + valueWidth);
        if (x > kInnerLeft && x + table.width > kInnerRight) {
            x = kInnerLeft;
            y = lineBottom + 12;
        }
        table.at = {x, y};
        double rowY = y + kTableHeadHeight;
        for (size_t i = 0; i < table.rows.size(); ++i) {
            rowY += kRowHeight;
            // Tables on one line share their top and row height, so a cut below one table's row
            // does not run through a row beside it.
            cuts.push_back(rowY);
        }
        // The next line of tables starts below the tallest table of this one, not below the last.
        lineBottom = std::max(lineBottom, rowY);
        x += table.width + 36;
    }
    return lineBottom;
}

}  // namespace

CardLayout LayOutCard(CardContent content, double top, Cuts& cuts) {
    CardLayout card;
    card.top = top;
    card.chartHeight = content.chartHeight;
    const double flagsTop = PlaceFacts(content.attributes, top + 42);
    card.bandBottom = PlaceFacts(content.flags, flagsTop) + 4;
    card.facts = std::move(content.attributes);
    // Both lists must be placed before they are moved, as PlaceFacts writes the positions into the
    // facts themselves.
    for (Fact& fact : content.flags) card.facts.push_back(std::move(fact));
    cuts.push_back(card.bandBottom + 7);
    card.linesTop = card.bandBottom + 8;
    const double tablesTop = card.linesTop + 16 * static_cast<double>(content.lines) + 6;
    card.tables = std::move(content.tables);
    double y = PlaceTables(card.tables, tablesTop, cuts) + 16;
    cuts.push_back(y);
    card.scaleTop = y;
    y += 22;
    for (size_t slot = 0; slot < kSlots; ++slot) {
        SlotRowLayout& row = card.slots[slot];
        cuts.push_back(y);
        row.top = y;
        row.count = content.charts[slot];
        row.bottom = SlotRowBottom(y, row.count, card.chartHeight);
        const double chartsTop = SlotChartsTop(y);
        for (size_t line = 1; line * kChartsPerLine < row.count; ++line) {
            // Cuts in the middle of the gap between two lines of charts. A row of three charts
            // gets none, one of four gets one.
            cuts.push_back(chartsTop + static_cast<double>(line) * (card.chartHeight + kChartGapY) -
                           kChartGapY / 2);
        }
        y = row.bottom;
    }
    card.bottom = y + 4;
    return card;
}

PictureLayout LayOutPicture(double headHeight, std::vector<CardContent> contents) {
    PictureLayout picture;
    double y = headHeight;
    picture.cardsTop = y;
    if (contents.empty()) y += 24;  // the line that says there are no vibrators
    for (CardContent& content : contents) {
        picture.cuts.push_back(y - 8);
        picture.cards.push_back(LayOutCard(std::move(content), y, picture.cuts));
        y = picture.cards.back().bottom + 16;
    }
    picture.height = PictureHeight(y);
    // Tables side by side add their cuts out of order, and PageBands' binary search needs them
    // ascending.
    std::sort(picture.cuts.begin(), picture.cuts.end());
    return picture;
}

std::pair<size_t, size_t> InBand(const Band& band, double first, double pitch, double extent,
                                 size_t count) {
    const double all = static_cast<double>(count);
    const auto clamped = [&](double k) {
        // Clamps before the cast, because converting a negative or too large double to size_t is
        // undefined, and kWholePicture's bounds produce both.
        return k <= 0 ? size_t{0} : k >= all ? count : static_cast<size_t>(k);
    };
    // The division gives a near guess and the loops settle it by the same strict comparisons as
    // Shows. For a band of 100 to 300, pitch 50, extent 40 and first 0, the guess 1 ends at 90 and
    // is passed over, so begin is 2; end goes from 7 to 6. The pitch must be positive.
    size_t begin = clamped(std::floor((band.top - first - extent) / pitch));
    while (begin < count && first + static_cast<double>(begin) * pitch + extent <= band.top) {
        ++begin;
    }
    size_t end = clamped(std::ceil((band.bottom - first) / pitch) + 1);
    while (end > begin && first + static_cast<double>(end - 1) * pitch >= band.bottom) --end;
    return {begin, end};
}

double TitleBandHeight(bool warning) {
    return kMargin + 26 + (warning ? 36 : 0);
}

std::vector<std::pair<double, double>> PageBands(double height, const Cuts& cuts,
                                                 double maxHeight) {
    // A band without any cut is cut where it must be.
    std::vector<std::pair<double, double>> bands;
    double top = 0;
    // maxHeight must exceed kContinuedHeight, or `top` would stop advancing. With a height of
    // 1000, pages of 400 and cuts at 350, 700 and 720, the first page ends at 350; the next has
    // room for 366, up to 716, and ends at 700; the last holds the remaining 300.
    while (height - top > (bands.empty() ? maxHeight : maxHeight - kContinuedHeight)) {
        const double room = bands.empty() ? maxHeight : maxHeight - kContinuedHeight;
        auto cut = std::upper_bound(cuts.begin(), cuts.end(), top + room);
        double bottom = top + room;
        // upper_bound finds the first cut beyond the page, so the one before it is the last that
        // fits. It has to lie more than 1 below `top`, otherwise the cut that ended the previous
        // page would be taken again.
        if (cut != cuts.begin() && *(cut - 1) > top + 1) bottom = *(cut - 1);
        bands.emplace_back(top, bottom - top);
        top = bottom;
    }
    bands.emplace_back(top, height - top);
    return bands;
}

}  // namespace vibdesc::plot
