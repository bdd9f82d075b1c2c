// The parts that both pictures draw: the title band, a card's header and tables, slot labels.
#include "plot/parts.h"

#include <algorithm>
#include <string_view>

#include "core/number_text.h"
#include "core/text.h"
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
        if (text.size() + next.size() > kListTextLimit) {
            return text + ", \xE2\x80\xA6 (" + Count(values.size(), "number", "numbers") + ")";
        }
        text += next;
    }
    return text;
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

// The two element names of each strength slot.
constexpr const char* kSlotNames[KelVibratorAWaveDesc::kSlotCount] = {
        "Fs48 / DefaultStrength", "Fs24 / StrongStrength", "Fs12 / MiniStrength",
        "Fs8 / MicroStrength"};

}  // namespace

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

double TitleBand(std::string& out, const std::string& title, const char* summaryClass,
                 const std::string& summary, const std::string& warning) {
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
