#include "plot/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/number_text.h"
#include "core/record_diff.h"
#include "core/text.h"

namespace vibdesc {
namespace {

// Page geometry, in user units (CSS pixels at 100 %).
constexpr double kPageWidth = 1000;
constexpr double kMargin = 24;
constexpr double kCardPadding = 16;
constexpr double kCardLeft = kMargin;
constexpr double kCardWidth = kPageWidth - 2 * kMargin;
constexpr double kInnerLeft = kCardLeft + kCardPadding;
constexpr double kInnerRight = kCardLeft + kCardWidth - kCardPadding;
constexpr double kSlotLabelWidth = 148;
constexpr double kChartsLeft = kInnerLeft + kSlotLabelWidth;
constexpr double kChartWidth = 244;
constexpr double kChartHeight = 96;
constexpr double kChartGapX = 12;
constexpr double kChartGapY = 8;
constexpr int kChartsPerLine =
        static_cast<int>((kInnerRight - kChartsLeft + kChartGapX) / (kChartWidth + kChartGapX));

// The plot area of a chart, relative to the chart. One pixel column per unit of its width.
constexpr double kPlotLeft = 52;
constexpr double kPlotTop = 18;
constexpr int kPlotColumns = 186;
constexpr double kPlotHeight = 62;
constexpr double kPlotBottom = kPlotTop + kPlotHeight;

// The line above the band of a page after the first.
constexpr double kContinuedHeight = 34;

// Short waves also get a dot per sample, so that four numbers read as four numbers.
constexpr size_t kDotLimit = 48;
// Characters of a number list shown in a table cell before it is cut short.
constexpr size_t kListTextLimit = 40;

// One style for the whole picture. Colours stay readable on the white background.
constexpr char kStyle[] =
        "text{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;font-size:12px;fill:#1f2328}"
        ".b{font-weight:bold}.m{fill:#59636e}.i{font-style:italic}.s{font-size:10px}"
        ".l{font-size:9.5px;fill:#59636e}.end{text-anchor:end}.mid{text-anchor:middle}"
        ".h{font-size:16px;font-weight:bold}.type{font-size:18px;font-weight:bold}"
        ".on{fill:#1a7f37;font-weight:bold}.bad{fill:#cf222e}.warn{fill:#9a6700}"
        ".card{fill:#fff;stroke:#d1d9e0}.band{fill:#f6f8fa}.rule{stroke:#d1d9e0}"
        ".banner{fill:#fff8c5;stroke:#d4a72c}.bar{fill:#d4a72c}"
        ".frame{fill:#f6f8fa;stroke:#d1d9e0}.frame.nf{stroke:#cf222e}"
        ".empty{fill:none;stroke:#d1d9e0;stroke-dasharray:4 3}"
        ".zero{stroke:#8c959f;stroke-dasharray:3 2}"
        ".trace{fill:none;stroke:#0969da;stroke-width:1.25;stroke-linejoin:round;"
        "stroke-linecap:round}"
        ".dot{fill:#0969da}.mark{fill:#cf222e}";

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the UTF-8 sequence at text[i] when it is a character that XML 1.0 can hold,
// else 0.
size_t XmlCharLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return (lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r') ? 1 : 0;
    size_t length = 0;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF) return 0;
    return length;
}

// `text` as XML character data or attribute value. Bytes that are not UTF-8 and characters that
// XML cannot hold become U+FFFD, so a file name of any bytes keeps the document well-formed.
std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const size_t length = XmlCharLength(text, i);
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        switch (text[i]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out.append(text, i, length);
        }
        i += length;
    }
    return out;
}

// A coordinate with at most one decimal; built without printf, whose decimal point would follow
// the locale.
std::string Num(double value) {
    const long long tenths = std::llround(value * 10);
    const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
    const long long fraction = (tenths < 0 ? -tenths : tenths) % 10;
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(whole);
    if (fraction != 0) text += "." + std::to_string(fraction);
    return text;
}

// A rough width of a text in the picture's sans-serif face, for laying out cells and pills.
double TextWidth(std::string_view text, double size, bool bold = false) {
    size_t characters = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++characters;
    }
    return static_cast<double>(characters) * size * (bold ? 0.66 : 0.6);
}

// An axis label: the value as NumberText, or rounded to three significant digits where that is
// long.
std::string AxisText(double value) {
    std::string text = NumberText(static_cast<float>(value));
    if (text.size() <= 8 || value == 0) return text;
    const double scale = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 2);
    return NumberText(static_cast<float>(std::round(value / scale) * scale));
}

// The numbers of a list, cut short with their count when they are many.
std::string ListText(const std::vector<float>& values) {
    if (values.empty()) return "(empty)";
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string next = (i == 0 ? "" : ", ") + NumberText(values[i]);
        if (text.size() + next.size() > kListTextLimit) {
            return text + ", \xE2\x80\xA6 (" + Count(values.size(), "number", "numbers") + ")";
        }
        text += next;
    }
    return text;
}

void Text(std::string& out, double x, double y, const char* cls, std::string_view text) {
    out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"";
    if (cls != nullptr && cls[0] != '\0') out += std::string(" class=\"") + cls + "\"";
    out += ">" + Escaped(text) + "</text>\n";
}

void Rect(std::string& out, double x, double y, double width, double height, const char* cls,
          double radius = 0) {
    out += "<rect class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
           "\" width=\"" + Num(width) + "\" height=\"" + Num(height) + "\"";
    if (radius > 0) out += " rx=\"" + Num(radius) + "\"";
    out += "/>\n";
}

void Line(std::string& out, double x1, double y1, double x2, double y2, const char* cls) {
    out += "<line class=\"" + std::string(cls) + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) +
           "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"/>\n";
}

// Marker shapes for non-finite samples, as path data at (x, y): +inf points up from the top
// edge, -inf down from the bottom edge, NaN is a diamond on the zero line.
std::string UpMark(double x, double y) {
    return "M" + Num(x) + " " + Num(y) + "l3.5 6h-7z";
}
std::string DownMark(double x, double y) {
    return "M" + Num(x) + " " + Num(y) + "l3.5 -6h-7z";
}
std::string Diamond(double x, double y) {
    return "M" + Num(x) + " " + Num(y - 4) + "l3.5 4l-3.5 4l-3.5 -4z";
}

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

// The finite samples' range, widened to hold zero; -1 to 1 when that is empty.
void Widen(ValueRange& range, const std::vector<float>& wave) {
    for (const float v : wave) {
        if (!std::isfinite(v)) continue;
        range.lo = std::min(range.lo, static_cast<double>(v));
        range.hi = std::max(range.hi, static_cast<double>(v));
    }
}

ValueRange Settled(ValueRange range) {
    if (range.lo == range.hi) return {-1, 1};
    return range;
}

// One range for every wave of the vibrator.
ValueRange SharedRange(const KelVibratorAWaveDesc& awave) {
    ValueRange range{0, 0};
    for (const std::vector<std::vector<float>>& waves : awave.mWaveParas) {
        for (const std::vector<float>& wave : waves) Widen(range, wave);
    }
    return Settled(range);
}

// What a chart draws of a wave: connected runs of points, and where non-finite samples stand.
struct Trace {
    std::vector<std::vector<Point>> runs;
    std::vector<double> posInfX, negInfX, nanX;  // at most one of each per pixel column
    size_t posInf = 0, negInf = 0, nan = 0;      // samples of each kind
    size_t finite = 0;
};

// The wave's points in chart coordinates, for a value range lo < hi. A wave no wider than the
// plot gets one point per sample; a longer one one point pair per pixel column, its minimum and
// maximum in the order they occur, so a one-sample spike still shows. A non-finite sample (or a
// column with no finite sample) breaks the line and leaves a marker.
Trace TraceWave(const std::vector<float>& wave, double lo, double hi) {
    Trace trace;
    const auto yOf = [&](double v) { return kPlotTop + (hi - v) / (hi - lo) * kPlotHeight; };
    std::vector<Point> run;
    const auto endRun = [&] {
        if (!run.empty()) trace.runs.push_back(std::move(run));
        run.clear();
    };
    // Counts a non-finite sample and marks its column once per kind.
    struct Seen {
        bool posInf = false, negInf = false, nan = false;
    };
    const auto mark = [&](float v, double x, Seen& seen) {
        bool& kindSeen = std::isnan(v) ? seen.nan : (v > 0 ? seen.posInf : seen.negInf);
        size_t& count = std::isnan(v) ? trace.nan : (v > 0 ? trace.posInf : trace.negInf);
        std::vector<double>& xs =
                std::isnan(v) ? trace.nanX : (v > 0 ? trace.posInfX : trace.negInfX);
        ++count;
        if (!kindSeen) xs.push_back(x);
        kindSeen = true;
    };

    const size_t n = wave.size();
    if (n <= static_cast<size_t>(kPlotColumns)) {
        for (size_t i = 0; i < n; ++i) {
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
        const size_t begin = c * n / columns;
        const size_t end = (c + 1) * n / columns;
        const double x = kPlotLeft + static_cast<double>(c) + 0.5;
        size_t minAt = end, maxAt = end;
        Seen seen;
        for (size_t i = begin; i < end; ++i) {
            const float v = wave[i];
            if (!std::isfinite(v)) {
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
        if (wave[later] != wave[earlier]) run.push_back({x, yOf(wave[later])});
    }
    endRun();
    return trace;
}

// A trace's line, dots and non-finite marks, in the classes `trace`, `dot` and `mark` with
// `extra` (" old" for the old reading) added.
void DrawTrace(std::string& out, const Trace& trace, bool dotEach, const std::string& extra,
               double zeroY) {
    std::string path;
    std::string dots;
    for (const std::vector<Point>& run : trace.runs) {
        if (run.size() >= 2) {
            for (size_t i = 0; i < run.size(); ++i) {
                path += (i == 0 ? "M" : "L") + Num(run[i].x) + " " + Num(run[i].y);
            }
        }
        if (dotEach || run.size() == 1) {
            for (const Point& p : run) {
                dots += "<circle class=\"dot" + extra + "\" cx=\"" + Num(p.x) + "\" cy=\"" +
                        Num(p.y) + "\" r=\"2.2\"/>";
            }
        }
    }
    if (!path.empty()) out += "<path class=\"trace" + extra + "\" d=\"" + path + "\"/>\n";
    if (!dots.empty()) out += dots + "\n";
    const auto marks = [&](const std::vector<double>& xs, const char* kind, auto shape,
                           double markY) {
        if (xs.empty()) return;
        out += "<path class=\"mark " + std::string(kind) + extra + "\" d=\"";
        for (const double mx : xs) out += shape(mx, markY);
        out += "\"/>\n";
    };
    marks(trace.posInfX, "posinf", UpMark, kPlotTop + 1);
    marks(trace.negInfX, "neginf", DownMark, kPlotBottom - 1);
    marks(trace.nanX, "nan", Diamond, zeroY);
}

// One wave's chart with its top-left corner at (x, y), on the vibrator's shared value range or,
// without one, on the wave's own.
void Chart(std::string& out, const std::vector<float>& wave, float length, size_t number, double x,
           double y, const std::optional<ValueRange>& shared) {
    out += "<g class=\"chart\" transform=\"translate(" + Num(x) + " " + Num(y) + ")\">\n";

    ValueRange own{0, 0};
    if (!shared) Widen(own, wave);
    const auto [lo, hi] = shared ? *shared : Settled(own);
    const Trace trace = TraceWave(wave, lo, hi);
    const bool nonFinite = trace.posInf + trace.negInf + trace.nan > 0;

    out += "<text x=\"0\" y=\"11\" class=\"s\" xml:space=\"preserve\"><tspan class=\"b\">wave " +
           std::to_string(number) + "</tspan><tspan class=\"m\"> \xC2\xB7 " +
           Count(wave.size(), "number", "numbers") + "</tspan></text>\n";
    Text(out, kPlotLeft + kPlotColumns, 11, "s m end", "LENGTH " + NumberText(length));

    Rect(out, kPlotLeft, kPlotTop, kPlotColumns, kPlotHeight, nonFinite ? "frame nf" : "frame");
    const double zeroY = kPlotTop + hi / (hi - lo) * kPlotHeight;
    if (lo < 0 && hi > 0) {
        Line(out, kPlotLeft, zeroY, kPlotLeft + kPlotColumns, zeroY, "zero");
    }

    DrawTrace(out, trace, wave.size() <= kDotLimit, "", zeroY);

    // The value range on the axis, zero where it lies inside, the first and last index below.
    Text(out, kPlotLeft - 4, kPlotTop + 8, "s m end", AxisText(hi));
    Text(out, kPlotLeft - 4, kPlotBottom, "s m end", AxisText(lo));
    if (lo < 0 && hi > 0 && zeroY - kPlotTop > 17 && kPlotBottom - zeroY > 15) {
        Text(out, kPlotLeft - 4, zeroY + 3.5, "s m end", "0");
    }
    const double labelY = kPlotBottom + 12;
    if (!wave.empty()) {
        Text(out, kPlotLeft, labelY, "s m", "0");
        if (wave.size() > 1) {
            Text(out, kPlotLeft + kPlotColumns, labelY, "s m end", std::to_string(wave.size() - 1));
        }
    }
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

struct Fact {
    std::string label;
    std::string value;
    const char* valueClass;
};

Fact Plain(std::string label, std::string value) {
    if (value.empty()) return {std::move(label), "(none)", "m i"};
    return {std::move(label), std::move(value), ""};
}

Fact Flag(std::string label, bool value) {
    return {std::move(label), value ? "true" : "false", value ? "on" : "m"};
}

// A line of labelled values from `top`, wrapping at the card's edge. Returns the bottom.
double Facts(std::string& out, const std::vector<Fact>& facts, double top) {
    double x = kInnerLeft;
    double y = top;
    for (const Fact& fact : facts) {
        const double width =
                std::max(TextWidth(fact.label, 9.5),
                         TextWidth(fact.value, 12, std::string_view(fact.valueClass) == "on")) +
                26;
        if (x > kInnerLeft && x + width > kInnerRight) {
            x = kInnerLeft;
            y += 34;
        }
        Text(out, x, y + 10, "l", fact.label);
        Text(out, x, y + 26, fact.valueClass, fact.value);
        x += width;
    }
    return y + 34;
}

struct Table {
    std::string title;
    std::string note;  // muted, after the title
    std::vector<std::pair<std::string, std::string>> rows;
};

constexpr double kRowHeight = 17;

double TableWidth(const Table& table, double& nameWidth) {
    nameWidth = 0;
    double valueWidth = 0;
    for (const auto& [name, value] : table.rows) {
        nameWidth = std::max(nameWidth, TextWidth(name, 11));
        valueWidth = std::max(valueWidth, TextWidth(value, 11));
    }
    nameWidth += 14;
    const double titleWidth = TextWidth(table.title, 11, true) + TextWidth(table.note, 10) + 12;
    return std::max(titleWidth, nameWidth + valueWidth);
}

// Small tables side by side from `top`, wrapping at the card's edge. Returns the bottom.
double Tables(std::string& out, const std::vector<Table>& tables, double top, Cuts& cuts) {
    double x = kInnerLeft;
    double y = top;
    double lineBottom = top;
    for (const Table& table : tables) {
        double nameWidth = 0;
        const double width = TableWidth(table, nameWidth);
        if (x > kInnerLeft && x + width > kInnerRight) {
            x = kInnerLeft;
            y = lineBottom + 12;
        }
        out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y + 11) +
               "\" class=\"s\" xml:space=\"preserve\"><tspan class=\"b\">" + Escaped(table.title) +
               "</tspan><tspan class=\"m\">  " + Escaped(table.note) + "</tspan></text>\n";
        double rowY = y + 16;
        Line(out, x, rowY, x + width, rowY, "rule");
        for (const auto& [name, value] : table.rows) {
            Text(out, x, rowY + 12.5, "s m", name);
            Text(out, x + nameWidth, rowY + 12.5, "s", value);
            rowY += kRowHeight;
            Line(out, x, rowY, x + width, rowY, "rule");
            cuts.push_back(rowY);
        }
        lineBottom = std::max(lineBottom, rowY);
        x += width + 36;
    }
    return lineBottom;
}

constexpr const char* kSlotNames[KelVibratorAWaveDesc::kSlotCount] = {
        "Fs48 / DefaultStrength", "Fs24 / StrongStrength", "Fs12 / MiniStrength",
        "Fs8 / MicroStrength"};

// One strength slot's row from `top`: its label, then its charts in lines. Returns the bottom.
double SlotRow(std::string& out, const KelVibratorAWaveDesc& awave, size_t slot,
               const std::string& id, double top, const std::optional<ValueRange>& shared,
               Cuts& cuts) {
    const std::vector<std::vector<float>>& waves = awave.mWaveParas[slot];
    const std::vector<float>& lengths = awave.mWaveLengths[slot];
    const bool mismatch = static_cast<long long>(waves.size()) != awave.mWaveNum;
    const size_t lines = waves.empty() ? 1 : (waves.size() + kChartsPerLine - 1) / kChartsPerLine;
    const double bottom = top + static_cast<double>(lines) * (kChartHeight + kChartGapY) + 4;

    out += "<g id=\"" + id + "\" class=\"slot" + (mismatch ? " mismatch" : "") + "\">\n";
    Line(out, kInnerLeft, top, kInnerRight, top, "rule");
    if (mismatch) Rect(out, kCardLeft + 4, top + 6, 3, bottom - top - 10, "bar");
    Text(out, kInnerLeft, top + 22, "b", "slot " + std::to_string(slot));
    Text(out, kInnerLeft, top + 37, "l", kSlotNames[slot]);
    Text(out, kInnerLeft, top + 55, mismatch ? "s warn b" : "s",
         Count(waves.size(), "wave", "waves"));
    if (mismatch) {
        Text(out, kInnerLeft, top + 69, "s warn", "WAVE_NUM is " + std::to_string(awave.mWaveNum));
    }

    const double chartsTop = top + 10;
    if (waves.empty()) {
        Rect(out, kChartsLeft, chartsTop + kPlotTop, kChartWidth, kPlotHeight, "empty", 4);
        Text(out, kChartsLeft + kChartWidth / 2, chartsTop + kPlotTop + kPlotHeight / 2 + 4,
             "m i mid", "empty slot: no waves");
    }
    for (size_t i = 0; i < waves.size(); ++i) {
        const double x =
                kChartsLeft + static_cast<double>(i % kChartsPerLine) * (kChartWidth + kChartGapX);
        const double y =
                chartsTop + static_cast<double>(i / kChartsPerLine) * (kChartHeight + kChartGapY);
        const float length = i < lengths.size() ? lengths[i] : std::nanf("");
        Chart(out, waves[i], length, i + 1, x, y, shared);
        if (i % kChartsPerLine == 0 && i > 0) cuts.push_back(y - kChartGapY / 2);
    }
    out += "</g>\n";
    return bottom;
}

std::vector<Table> RecordTables(const KelVibratorDesc& desc) {
    Table lra{"LRA", Count(desc.mLraParas.size(), "parameter", "parameters"), {}};
    for (const auto& [name, value] : desc.mLraParas) lra.rows.emplace_back(name, NumberText(value));
    Table boundary{"BOUNDARY", Count(desc.mBoundaryParas.size(), "list", "lists"), {}};
    for (const auto& [name, values] : desc.mBoundaryParas) {
        boundary.rows.emplace_back(name, ListText(values));
    }
    const KelVibratorAWaveDesc& awave = desc.mAWaveDesc;
    Table wave{"AWAVE", "", {}};
    wave.rows.emplace_back("WAVE_NUM", std::to_string(awave.mWaveNum));
    wave.rows.emplace_back("AWaveFreq", ListText(awave.mAWaveFreq));
    return {lra, boundary, wave};
}

// A card's header facts: the vibrator's attributes, then its flags; the bottom of the last line.
double HeaderFacts(std::string& body, const KelVibratorDesc& desc, double top) {
    const double y = Facts(body,
                           {Plain("PLATFORM", desc.mPlatform),
                            Plain("SAMPLE_RATE", std::to_string(desc.mSampleRate)),
                            Plain("SAMPLE_RATE_MIN", std::to_string(desc.mSampleRateMin)),
                            Plain("SAMPLE_RATE_MAX", std::to_string(desc.mSampleRateMax)),
                            Plain("DESC_VER", std::to_string(desc.mDescVer)),
                            Plain("HAP_DEV", desc.mHapDev), Plain("LED_DEV", desc.mLedDev)},
                           top);
    std::vector<Fact> flags = {Flag("SUPPORT_SLICE_PLAY", desc.mSupportSlicePlay),
                               Flag("WEAK_VIBRATOR", desc.mIsWeak),
                               Flag("EXTERNAL_DRIVE", desc.mIsExternalDrive),
                               Flag("GG_ON_HAPTIC_ENABLE", desc.mGoogleOnHapticEnable)};
    if (desc.mGoogleOnHapticEnable) {
        flags.push_back(Plain("GG_ON_HAPTIC_MS", std::to_string(desc.mGoogleOnHapticMs)));
    }
    return Facts(body, flags, y);
}

// A card of `classes` around its drawn body: the frame, the header band down to `bandBottom`, and
// the body. Returns the card's bottom, a little below the body's.
double FramedCard(std::string& out, const std::string& id, const std::string& classes,
                  const std::string& body, double top, double bandBottom, double bodyBottom) {
    const double bottom = bodyBottom + 4;
    out += "<g id=\"" + id + "\" class=\"" + classes + "\">\n";
    Rect(out, kCardLeft, top, kCardWidth, bottom - top, "card", 6);
    Rect(out, kCardLeft + 0.5, top + 0.5, kCardWidth - 1, bandBottom - top - 0.5, "band", 6);
    Line(out, kCardLeft, bandBottom, kCardLeft + kCardWidth, bandBottom, "rule");
    out += body;
    out += "</g>\n";
    return bottom;
}

// One record's card from `top`. Returns its bottom.
double Card(std::string& out, const KelVibratorDesc& desc, size_t index, size_t count,
            AmplitudeScale scale, double top, Cuts& cuts) {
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
        y = SlotRow(body, desc.mAWaveDesc, slot, id + "-slot" + std::to_string(slot), y, shared,
                    cuts);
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
    out += "<path class=\"trace\" d=\"M" + Num(x) + " " + Num(y + 2) + "l6 -6l6 8l6 -4\"/>\n";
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

Body Draw(const std::string& file, const std::vector<KelVibratorDesc>& records,
          const std::string& warning, const PlotOptions& options) {
    Body drawn;
    std::string& body = drawn.svg;
    const size_t fileCount = options.fileCount != 0 ? options.fileCount : records.size();
    double y = kMargin;
    Text(body, kMargin, y + 16, "h", file);
    Text(body, kPageWidth - kMargin, y + 16, "m end",
         records.size() == fileCount ? Count(records.size(), "vibrator", "vibrators")
                                     : std::to_string(records.size()) + " of " +
                                               Count(fileCount, "vibrator", "vibrators"));
    y += 26;
    if (!warning.empty()) {
        Rect(body, kMargin, y, kCardWidth, 28, "banner", 4);
        Text(body, kMargin + 12, y + 18, "warn", warning);
        y += 36;
    }
    y = Legend(body, y) + 10;
    if (records.empty()) {
        Text(body, kMargin, y + 16, "m i", "no vibrator elements were read");
        y += 24;
    }
    for (size_t i = 0; i < records.size(); ++i) {
        const size_t number = i < options.numbers.size() ? options.numbers[i] : i + 1;
        drawn.cuts.push_back(y - 8);
        y = Card(body, records[i], number, fileCount, options.scale, y, drawn.cuts) + 16;
    }
    drawn.height = std::ceil(y + kMargin - 16);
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
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kPageWidth) + "\" height=\"" +
           viewHeight + "\" viewBox=\"0 " + viewTop + " " + Num(kPageWidth) + " " + viewHeight +
           "\">\n";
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
    // Each page ends at the last cut that it can hold; a band without any cut is cut where it
    // must be.
    std::vector<std::pair<double, double>> bands;
    double top = 0;
    while (body.height - top > (bands.empty() ? maxHeight : maxHeight - kContinuedHeight)) {
        const double room = bands.empty() ? maxHeight : maxHeight - kContinuedHeight;
        auto cut = std::upper_bound(body.cuts.begin(), body.cuts.end(), top + room);
        double bottom = top + room;
        if (cut != body.cuts.begin() && *(cut - 1) > top + 1) bottom = *(cut - 1);
        bands.emplace_back(top, bottom - top);
        top = bottom;
    }
    bands.emplace_back(top, body.height - top);
    std::vector<std::string> pages;
    for (const auto& [bandTop, height] : bands) {
        pages.push_back(Page(file, body, bandTop, height, pages.size() + 1, bands.size()));
    }
    return pages;
}

std::string PictureName(size_t number, size_t fileCount, const std::string& type, size_t page) {
    std::string name = std::to_string(number);
    const size_t digits = std::max<size_t>(3, std::to_string(fileCount).size());
    if (name.size() < digits) name.insert(0, digits - name.size(), '0');
    if (page > 1) name += "." + std::to_string(page);
    std::string safe;
    for (const char c : type.substr(0, 40)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        safe += plain ? c : '_';
    }
    if (!safe.empty()) name += "-" + safe;
    return name + ".svg";
}

std::string PlotIndexHtml(const std::string& file, const std::vector<IndexEntry>& entries,
                          size_t fileCount, const std::string& warning, AmplitudeScale scale) {
    std::string out =
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
            Escaped(file) + ": vibrator descriptions</title>\n";
    out += "<style>body{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;color:#1f2328;"
           "margin:24px}table{border-collapse:collapse}th,td{text-align:left;padding:4px 12px;"
           "border-bottom:1px solid #d1d9e0}th{background:#f6f8fa}td.n{text-align:right}"
           ".m{color:#59636e}.warn{background:#fff8c5;border:1px solid #d4a72c;padding:6px 12px}"
           "</style>\n</head>\n<body>\n";
    out += "<h1>" + Escaped(file) + "</h1>\n<p class=\"m\">";
    out += entries.size() == fileCount ? Count(fileCount, "vibrator", "vibrators")
                                       : std::to_string(entries.size()) + " of " +
                                                 Count(fileCount, "vibrator", "vibrators");
    out += ", a picture each. Amplitude: ";
    out += scale == AmplitudeScale::kShared ? "one scale for every wave of a vibrator."
                                            : "each wave on a scale of its own.";
    out += "</p>\n";
    if (!warning.empty()) out += "<p class=\"warn\">" + Escaped(warning) + "</p>\n";
    out += "<table>\n<thead><tr><th>#</th><th>TYPE</th><th>PLATFORM</th><th>SAMPLE_RATE</th>"
           "<th>waves per slot</th><th>pages</th></tr></thead>\n<tbody>\n";
    for (const IndexEntry& entry : entries) {
        const KelVibratorDesc& desc = *entry.record;
        const std::string type = desc.mType.empty() ? "(empty TYPE)" : desc.mType;
        std::string waves;
        for (const std::vector<std::vector<float>>& slot : desc.mAWaveDesc.mWaveParas) {
            waves += (waves.empty() ? "" : " \xC2\xB7 ") + std::to_string(slot.size());
        }
        std::string pages;
        for (size_t i = 0; i < entry.pages.size(); ++i) {
            pages += (i == 0 ? "" : " ") + std::string("<a href=\"") + Escaped(entry.pages[i]) +
                     "\">" + std::to_string(i + 1) + "</a>";
        }
        const std::string first = entry.pages.empty() ? "" : Escaped(entry.pages[0]);
        out += "<tr id=\"v" + std::to_string(entry.number) + "\"><td class=\"n\">" +
               std::to_string(entry.number) + "</td><td><a href=\"" + first + "\">" +
               Escaped(type) + "</a></td><td>" + Escaped(desc.mPlatform) + "</td><td class=\"n\">" +
               std::to_string(desc.mSampleRate) + "</td><td>" + waves + "</td><td>" + pages +
               "</td></tr>\n";
    }
    out += "</tbody>\n</table>\n";
    if (entries.empty()) out += "<p class=\"m\">No vibrator elements were read.</p>\n";
    out += "</body>\n</html>\n";
    return out;
}

// Two readings on the same charts (vibdesc plot --compare): the old reading's waves drawn under
// the new one's in another colour, changed waves framed and labelled with what changed.
namespace {

constexpr char kCompareStyle[] =
        ".trace.old{stroke:#bc4c00;stroke-width:1.5;opacity:.85}.dot.old{fill:#bc4c00}"
        ".frame.fchg{stroke:#8250df;stroke-width:2}.frame.fadd{stroke:#1a7f37;stroke-width:2}"
        ".frame.fdel{stroke:#cf222e;stroke-width:2;stroke-dasharray:4 3}"
        ".delta{stroke:#8250df;stroke-dasharray:2 2}"
        ".tchg{fill:#8250df}.tadd{fill:#1a7f37}.tdel{fill:#cf222e}";

// A compared chart has a line more under its plot, for what changed.
constexpr double kCompareChartHeight = kChartHeight + 11;

// TraceWave spreads every wave over the whole plot; where the two waves of a chart differ in
// length they share one index axis of `span` samples instead, so index i stands at one x in both.
void ShareIndexAxis(Trace& trace, size_t n, size_t span) {
    if (n == 0 || n == span || span <= 1) return;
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
                  double tolerance, double x, double y) {
    static const std::vector<float> kNone;
    const std::vector<float>& oldWave = a.samples != nullptr ? *a.samples : kNone;
    const std::vector<float>& newWave = b.samples != nullptr ? *b.samples : kNone;
    const NumbersDiff diff = CompareNumbers(oldWave, newWave, tolerance);
    const std::string status = WaveStatus(a, b, diff, tolerance);
    const bool changed = status == "changed";
    const bool added = status == "added";
    const bool removed = status == "removed";
    out += "<g class=\"chart " + status + "\" transform=\"translate(" + Num(x) + " " + Num(y) +
           ")\">\n";

    double lo = 0, hi = 0;
    for (const std::vector<float>* wave : {&oldWave, &newWave}) {
        for (const float v : *wave) {
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, static_cast<double>(v));
            hi = std::max(hi, static_cast<double>(v));
        }
    }
    if (lo == hi) {
        lo = -1;
        hi = 1;
    }
    const size_t span = std::max(oldWave.size(), newWave.size());

    // The title line: the number count and LENGTH, each as "old → new" where it changed, the
    // old LENGTH left out where both would not fit.
    const std::string arrow = " \xE2\x86\x92 ";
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
    out += "<text x=\"0\" y=\"11\" class=\"s\" xml:space=\"preserve\"><tspan class=\"b\">" + title +
           "</tspan><tspan class=\"m\"> \xC2\xB7 " + numbers + "</tspan></text>\n";
    Text(out, kPlotLeft + kPlotColumns, 11, "s m end", length);

    const char* frame = changed   ? "frame fchg"
                        : added   ? "frame fadd"
                        : removed ? "frame fdel"
                                  : "frame";
    Rect(out, kPlotLeft, kPlotTop, kPlotColumns, kPlotHeight, frame);
    const double zeroY = kPlotTop + hi / (hi - lo) * kPlotHeight;
    if (lo < 0 && hi > 0) Line(out, kPlotLeft, zeroY, kPlotLeft + kPlotColumns, zeroY, "zero");

    // The old reading under the new one, so that where they agree the new one covers it.
    if (changed || removed) {
        Trace trace = TraceWave(oldWave, lo, hi);
        ShareIndexAxis(trace, oldWave.size(), span);
        DrawTrace(out, trace, oldWave.size() <= kDotLimit, " old", zeroY);
    }
    if (!removed) {
        Trace trace = TraceWave(newWave, lo, hi);
        ShareIndexAxis(trace, newWave.size(), span);
        DrawTrace(out, trace, newWave.size() <= kDotLimit, "", zeroY);
    }
    if (changed && diff.differ > 0) {
        const double mx = span <= 1 ? kPlotLeft + kPlotColumns / 2.0
                                    : kPlotLeft + static_cast<double>(diff.maxAt) * kPlotColumns /
                                                          static_cast<double>(span - 1);
        Line(out, mx, kPlotTop, mx, kPlotBottom, "delta");
    }

    Text(out, kPlotLeft - 4, kPlotTop + 8, "s m end", AxisText(hi));
    Text(out, kPlotLeft - 4, kPlotBottom, "s m end", AxisText(lo));
    const double labelY = kPlotBottom + 12;
    if (span > 0) Text(out, kPlotLeft, labelY, "s m", "0");
    if (span > 1) Text(out, kPlotLeft + kPlotColumns, labelY, "s m end", std::to_string(span - 1));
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
                      const std::string& id, double top) {
    const size_t oldCount = WaveCount(a, slot);
    const size_t newCount = WaveCount(b, slot);
    const size_t count = std::max(oldCount, newCount);
    const size_t lines = count == 0 ? 1 : (count + kChartsPerLine - 1) / kChartsPerLine;
    const double bottom = top + static_cast<double>(lines) * (kCompareChartHeight + kChartGapY) + 4;

    out += "<g id=\"" + id + "\" class=\"slot\">\n";
    Line(out, kInnerLeft, top, kInnerRight, top, "rule");
    Text(out, kInnerLeft, top + 22, "b", "slot " + std::to_string(slot));
    Text(out, kInnerLeft, top + 37, "l", kSlotNames[slot]);
    const bool countChanged = a != nullptr && b != nullptr && oldCount != newCount;
    const size_t shownCount = b != nullptr ? newCount : oldCount;
    Text(out, kInnerLeft, top + 55, countChanged ? "s tchg b" : "s",
         (countChanged ? std::to_string(oldCount) + " \xE2\x86\x92 " : std::string()) +
                 Count(shownCount, "wave", "waves"));

    const double chartsTop = top + 10;
    if (count == 0) {
        Rect(out, kChartsLeft, chartsTop + kPlotTop, kChartWidth, kPlotHeight, "empty", 4);
        Text(out, kChartsLeft + kChartWidth / 2, chartsTop + kPlotTop + kPlotHeight / 2 + 4,
             "m i mid", "empty slot: no waves");
    }
    for (size_t i = 0; i < count; ++i) {
        const double x =
                kChartsLeft + static_cast<double>(i % kChartsPerLine) * (kChartWidth + kChartGapX);
        const double y = chartsTop + static_cast<double>(i / kChartsPerLine) *
                                             (kCompareChartHeight + kChartGapY);
        CompareChart(out, SideOf(a, slot, i), SideOf(b, slot, i), i + 1, tolerance, x, y);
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
                   size_t index, size_t count, double tolerance, double top) {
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
    for (size_t slot = 0; slot < KelVibratorAWaveDesc::kSlotCount; ++slot) {
        y = CompareSlotRow(body, a, b, slot, tolerance, id + "-slot" + std::to_string(slot), y);
    }
    return FramedCard(out, id, std::string("vibrator ") + status, body, top, bandBottom, y);
}

// Which colour is which file, and what the frames mean.
double CompareLegend(std::string& out, const std::string& oldFile, const std::string& newFile,
                     double top) {
    double y = top + 12;
    const auto entry = [&](const std::string& cls, const std::string& text) {
        out += "<path class=\"" + cls + "\" d=\"M" + Num(kMargin) + " " + Num(y + 2) +
               "l6 -6l6 8l6 -4\"/>\n";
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
                           const std::string& warning) {
    const std::vector<RecordPair> pairs = MatchRecords(oldRecords, newRecords);
    const std::vector<Change> changes = DiffRecords(oldRecords, newRecords, tolerance);
    std::string body;
    double y = kMargin;
    Text(body, kMargin, y + 16, "h", oldFile + " \xE2\x86\x92 " + newFile);
    Text(body, kPageWidth - kMargin, y + 16, changes.empty() ? "m end" : "tchg end",
         changes.empty() ? std::string("the same records")
                         : Count(changes.size(), "change", "changes"));
    y += 26;
    if (!warning.empty()) {
        Rect(body, kMargin, y, kCardWidth, 28, "banner", 4);
        Text(body, kMargin + 12, y + 18, "warn", warning);
        y += 36;
    }
    y = CompareLegend(body, oldFile, newFile, y) + 10;
    if (pairs.empty()) {
        Text(body, kMargin, y + 16, "m i", "no vibrator elements were read");
        y += 24;
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        y = CompareCard(body, pairs[i], changes, i + 1, pairs.size(), tolerance, y) + 16;
    }
    const std::string height = Num(std::ceil(y + kMargin - 16));

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kPageWidth) + "\" height=\"" +
           height + "\" viewBox=\"0 0 " + Num(kPageWidth) + " " + height + "\">\n";
    out += "<title>" + Escaped(oldFile) + " \xE2\x86\x92 " + Escaped(newFile) +
           ": vibrator descriptions compared</title>\n";
    out += std::string("<style>") + kStyle + kCompareStyle + "</style>\n";
    out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    out += body;
    out += "</svg>\n";
    return out;
}

}  // namespace vibdesc
