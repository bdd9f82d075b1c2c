// The parts that both pictures draw: the title band, a card's header and tables, slot labels.
#include "plot/parts.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/number_text.h"
#include "core/text.h"
#include "core/wave_count.h"
#include "plot/draw.h"
#include "plot/svg_text.h"

namespace vibdesc::plot {
namespace {

// Characters of a number list shown in a table cell before it is cut short.
constexpr size_t kListTextLimit = 40;

// The numbers of a list, cut short with their count when they are many.
std::string ListText(const std::vector<float>& values) {
    if (values.empty()) return "(empty)";
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string next = (i == 0 ? "" : ", ") + NumberText(values[i]);
        // The limit is tested before a number is added, so what is shown stays whole and only the
        // tail runs past 40 characters. With numbers of four characters, the first takes 4 and
        // each later one 6 with its comma: seven fill exactly 40, and an eighth ends the text. The
        // count in the tail is that of the whole list, not of the numbers left out.
        if (text.size() + next.size() > kListTextLimit) {
            return text + ", \xE2\x80\xA6 (" + Count(values.size(), "number", "numbers") + ")";
        }
        text += next;
    }
    return text;
}

Fact Plain(std::string label, std::string value) {
    if (value.empty()) return {std::move(label), "(none)", "m i"};
    return {std::move(label), std::move(value), ""};
}

Fact Flag(std::string label, bool value) {
    return {std::move(label), value ? "true" : "false", value ? "on" : "m"};
}

// The two element names of each strength slot.
constexpr const char* kSlotNames[KelVibratorAWaveDesc::kSlotCount] = {
        "Fs48 / DefaultStrength", "Fs24 / StrongStrength", "Fs12 / MiniStrength",
        "Fs8 / MicroStrength"};

}  // namespace

void DrawTables(std::string& out, const std::vector<Table>& tables, const Band& band) {
    for (const Table& table : tables) {
        const double x = table.at.x;
        const double rowsTop = table.at.y + kTableHeadHeight;
        // A table wholly outside the band is passed over before any of its text is built; one that
        // straddles a page's edge goes on to the finer tests for its head and its rows.
        if (!Shows(band, table.at.y,
                   rowsTop + kRowHeight * static_cast<double>(table.rows.size()))) {
            continue;
        }
        if (Shows(band, table.at.y, rowsTop)) {
            // The head is written by hand because it holds two tspans, so title and note are
            // escaped here. Without xml:space the two blanks before the note would collapse into
            // one.
            out += "<text x=\"" + Num(x) + "\" y=\"" + Num(table.at.y + 11) +
                   "\" class=\"s\" xml:space=\"preserve\"><tspan class=\"b\">" +
                   Escaped(table.title) + "</tspan><tspan class=\"m\">  " + Escaped(table.note) +
                   "</tspan></text>\n";
            Line(out, x, rowsTop, x + table.width, rowsTop, "rule");
        }
        // The range is half-open and counts rows of the whole table. Each row's y comes from its
        // index, so a row keeps its place in the picture whichever page draws it.
        const auto [begin, end] = InBand(band, rowsTop, kRowHeight, kRowHeight, table.rows.size());
        for (size_t i = begin; i < end; ++i) {
            const double rowY = rowsTop + kRowHeight * static_cast<double>(i);
            Text(out, x, rowY + 12.5, "s m", table.rows[i].first);
            Text(out, x + table.nameWidth, rowY + 12.5, "s", table.rows[i].second);
            Line(out, x, rowY + kRowHeight, x + table.width, rowY + kRowHeight, "rule");
        }
    }
}

// Fills in only text and classes: positions come from the layout, and the number of charts in each
// slot is set by the caller.
CardContent RecordContent(const KelVibratorDesc& desc) {
    CardContent content;
    content.attributes = {Plain("PLATFORM", desc.mPlatform),
                          Plain("SAMPLE_RATE", std::to_string(desc.mSampleRate)),
                          Plain("SAMPLE_RATE_MIN", std::to_string(desc.mSampleRateMin)),
                          Plain("SAMPLE_RATE_MAX", std::to_string(desc.mSampleRateMax)),
                          Plain("DESC_VER", std::to_string(desc.mDescVer)),
                          Plain("HAP_DEV", desc.mHapDev),
                          Plain("LED_DEV", desc.mLedDev)};
    content.flags = {Flag("SUPPORT_SLICE_PLAY", desc.mSupportSlicePlay),
                     Flag("WEAK_VIBRATOR", desc.mIsWeak),
                     Flag("EXTERNAL_DRIVE", desc.mIsExternalDrive),
                     Flag("GG_ON_HAPTIC_ENABLE", desc.mGoogleOnHapticEnable)};
    // The duration is a fact of its own only while the flag is on; otherwise the card leaves out
    // mGoogleOnHapticMs, whatever it holds.
    if (desc.mGoogleOnHapticEnable) {
        content.flags.push_back(Plain("GG_ON_HAPTIC_MS", std::to_string(desc.mGoogleOnHapticMs)));
    }

    Table lra{"LRA", Count(desc.mLraParas.size(), "parameter", "parameters"), {}};
    for (const auto& [name, value] : desc.mLraParas) lra.rows.emplace_back(name, NumberText(value));
    Table boundary{"BOUNDARY", Count(desc.mBoundaryParas.size(), "list", "lists"), {}};
    for (const auto& [name, values] : desc.mBoundaryParas) {
        boundary.rows.emplace_back(name, ListText(values));
    }
    const KelVibratorAWaveDesc& awave = desc.mAWaveDesc;
    Table wave{"AWAVE", "", {}};
    // The number as it was read, not a count of the waves; WaveNumMarked is what compares the two.
    wave.rows.emplace_back("WAVE_NUM", std::to_string(awave.mWaveNum));
    wave.rows.emplace_back("AWaveFreq", ListText(awave.mAWaveFreq));
    content.tables = {std::move(lra), std::move(boundary), std::move(wave)};
    return content;
}

void DrawFacts(std::string& out, const std::vector<Fact>& facts) {
    for (const Fact& fact : facts) {
        Text(out, fact.at.x, fact.at.y + 10, "l", fact.label);
        Text(out, fact.at.x, fact.at.y + 26, fact.valueClass, fact.value);
    }
}

void OpenCard(std::string& out, const std::string& id, const std::string& classes,
              const CardLayout& card) {
    out += "<g id=\"" + id + "\" class=\"" + classes + "\">\n";
    Rect(out, kCardLeft, card.top, kCardWidth, card.bottom - card.top, "card", 6);
    // Painted over the card's rectangle, half a unit in from its left, top and right so that the
    // border stays visible. The height loses the same half, which puts the lower edge exactly on
    // bandBottom, where the rule is drawn.
    Rect(out, kCardLeft + 0.5, card.top + 0.5, kCardWidth - 1, card.bandBottom - card.top - 0.5,
         "band", 6);
    Line(out, kCardLeft, card.bandBottom, kCardLeft + kCardWidth, card.bandBottom, "rule");
}

// `slot` indexes kSlotNames unchecked, so it must be below kSlotCount.
void SlotLabel(std::string& out, size_t slot, double top, const char* countClass,
               const std::string& countText) {
    Text(out, kInnerLeft, top + 22, "b", "slot " + std::to_string(slot));
    Text(out, kInnerLeft, top + 37, "l", kSlotNames[slot]);
    Text(out, kInnerLeft, top + 55, countClass, countText);
}

void EmptySlot(std::string& out, double chartsTop) {
    Rect(out, kChartsLeft, chartsTop + kPlotTop, kChartWidth, kPlotHeight, "empty", 4);
    Text(out, kChartsLeft + kChartWidth / 2, chartsTop + kPlotTop + kPlotHeight / 2 + 4, "m i mid",
         "empty slot: no waves");
}

// False for every slot when the tables show no mismatch, and true for at most one slot otherwise.
bool WaveNumMarked(const KelVibratorAWaveDesc& awave, size_t slot) {
    const std::optional<WaveNumMismatch> mismatch = FindWaveNumMismatch(awave);
    return mismatch && mismatch->slot == slot;
}

void WaveNumMark(std::string& out, const SlotRowLayout& row, int32_t waveNum) {
    // The bar runs from 6 below the row's top to 4 above its bottom, hence the 10 taken off the
    // height.
    Rect(out, kCardLeft + 4, row.top + 6, 3, row.bottom - row.top - 10, "bar");
    Text(out, kInnerLeft, row.top + 69, "s warn", "WAVE_NUM is " + std::to_string(waveNum));
}

std::string PageStart(const std::string& title, const std::string& style, double top, double height,
                      size_t page, size_t pages) {
    // Pages keep the picture's own coordinates and only the view moves. For a band from 1000, 500
    // high, a later page's view starts kContinuedHeight above 1000 and is that much taller than
    // 500.
    const double header = page > 1 ? kContinuedHeight : 0;
    const std::string viewTop = Num(top - header);
    std::string out = SvgStart(viewTop, Num(height + header));
    out += "<title>" + Escaped(title);
    if (pages > 1) out += " (page " + std::to_string(page) + " of " + std::to_string(pages) + ")";
    out += "</title>\n<style>" + style + "</style>\n";
    // The percentages give the ground its size but not its place: without viewTop as y, it would
    // miss the view of a later page.
    out += "<rect x=\"0\" y=\"" + viewTop + "\" width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";
    return out;
}

Band PageBand(double top, double height, size_t pages) {
    return pages == 1 ? kWholePicture : Band{top, top + height};
}

void PageEnd(std::string& out, const std::string& name, double top, size_t page, size_t pages) {
    // This has to come after all other drawing. OpenCard draws a card's frame from the card's real
    // top, so a card begun on an earlier page reaches up into the strip; SVG paints in order, and
    // the white rectangle covers that before the page's line goes on top.
    if (page > 1) {
        out += "<rect x=\"0\" y=\"" + Num(top - kContinuedHeight) + "\" width=\"100%\" height=\"" +
               Num(kContinuedHeight) + "\" fill=\"#fff\"/>\n";
        Text(out, kMargin, top - 10, "b", name);
        Text(out, kPageWidth - kMargin, top - 10, "m end",
             "page " + std::to_string(page) + " of " + std::to_string(pages) + ", continued");
    }
    out += "</svg>\n";
}

double TitleBand(std::string& out, const std::string& title, const char* summaryClass,
                 const std::string& summary, const std::string& warning) {
    // The title line takes 26 and a banner 36, its 28 plus a gap of 8, so the result is kMargin +
    // 26 or kMargin + 62. The layout reserves this room beforehand through TitleBandHeight, so the
    // two must change together or the legend and the cards no longer fit.
    double y = kMargin;
    Text(out, kMargin, y + 16, "h", title);
    Text(out, kPageWidth - kMargin, y + 16, summaryClass, summary);
    y += 26;
    if (!warning.empty()) {
        Rect(out, kMargin, y, kCardWidth, 28, "banner", 4);
        Text(out, kMargin + 12, y + 18, "warn", warning);
        y += 36;
    }
    return y;
}

double NoVibrators(std::string& out, double top) {
    Text(out, kMargin, top + 16, "m i", "no vibrator elements were read");
    return top + 24;
}

}  // namespace vibdesc::plot
