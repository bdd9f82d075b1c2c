// SVG primitives, and a chart's frame, trace and labels.
#include "plot/draw.h"

#include <cmath>

#include "core/number_text.h"
#include "core/output.h"
#include "plot/svg_text.h"

namespace vibdesc::plot {

// The height goes in twice, as the size and as the viewBox's, so a user unit stays one pixel
// however tall the page is. A viewTop above 0 shows a lower slice of the same coordinates. The svg
// element is left open for the caller to close.
std::string SvgStart(const std::string& viewTop, const std::string& viewHeight) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + std::string(kWrittenMark) +
           "\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kPageWidth) +
           "\" height=\"" + viewHeight + "\" viewBox=\"0 " + viewTop + " " + Num(kPageWidth) + " " +
           viewHeight + "\">\n";
}

// The text is escaped here but the class is not; a null or empty class leaves the attribute out.
void Text(std::string& out, double x, double y, const char* cls, std::string_view text) {
    out += "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\"";
    if (cls != nullptr && cls[0] != '\0') out += std::string(" class=\"") + cls + "\"";
    out += ">" + Escaped(text) + "</text>\n";
}

// Unlike in Text, cls must not be null: it goes straight into a std::string.
void Rect(std::string& out, double x, double y, double width, double height, const char* cls,
          double radius) {
    out += "<rect class=\"" + std::string(cls) + "\" x=\"" + Num(x) + "\" y=\"" + Num(y) +
           "\" width=\"" + Num(width) + "\" height=\"" + Num(height) + "\"";
    if (radius > 0) out += " rx=\"" + Num(radius) + "\"";
    out += "/>\n";
}

void Line(std::string& out, double x1, double y1, double x2, double y2, const char* cls) {
    out += "<line class=\"" + std::string(cls) + "\" x1=\"" + Num(x1) + "\" y1=\"" + Num(y1) +
           "\" x2=\"" + Num(x2) + "\" y2=\"" + Num(y2) + "\"/>\n";
}

// The point given is the tip, and y grows downwards: UpMark(10, 20) has its corners at (10, 20),
// (13.5, 26) and (6.5, 26).
std::string UpMark(double x, double y) {
    return "M" + Num(x) + " " + Num(y) + "l3.5 6h-7z";
}
std::string DownMark(double x, double y) {
    return "M" + Num(x) + " " + Num(y) + "l3.5 -6h-7z";
}
// Here the point given is the centre, not a tip.
std::string Diamond(double x, double y) {
    return "M" + Num(x) + " " + Num(y - 4) + "l3.5 4l-3.5 4l-3.5 -4z";
}

// `extra` is put right behind the class name, so unless empty it must begin with a blank to count
// as a further class.
void DrawTrace(std::string& out, const Trace& trace, bool dotEach, const std::string& extra,
               double zeroY) {
    // The line first, then the dots; each written straight into the picture, as a trace holds a
    // point per sample.
    bool line = false;
    for (const std::vector<Point>& run : trace.runs) {
        if (run.size() < 2) continue;
        if (!line) {
            out += "<path class=\"trace";
            out += extra;
            out += "\" d=\"";
            line = true;
        }
        // "M" or "L", two coordinates and a blank per point, written in place.
        const size_t start = out.size();
        // Make room for the longest text the run can need, then cut back to what was written. The
        // pointers are taken after the resize, which may move the buffer.
        out.resize(start + run.size() * (2 * kNumSize + 2));
        char* const begin = &out[0];
        char* p = begin + start;
        for (size_t i = 0; i < run.size(); ++i) {
            *p++ = i == 0 ? 'M' : 'L';
            p = WriteNum(p, run[i].x);
            *p++ = ' ';
            p = WriteNum(p, run[i].y);
        }
        out.resize(static_cast<size_t>(p - begin));
    }
    // The runs share one path, each beginning with its own "M", so the gaps between them stay
    // open.
    if (line) out += "\"/>\n";
    bool dots = false;
    for (const std::vector<Point>& run : trace.runs) {
        // A run of one point has no line, so it gets a dot even without dotEach; otherwise it
        // would not be seen.
        if (!dotEach && run.size() != 1) continue;
        for (const Point& p : run) {
            out += "<circle class=\"dot";
            out += extra;
            out += "\" cx=\"";
            AppendNum(out, p.x);
            out += "\" cy=\"";
            AppendNum(out, p.y);
            out += "\" r=\"2.2\"/>";
            dots = true;
        }
    }
    if (dots) out += '\n';
    const auto marks = [&](const std::vector<double>& xs, const char* kind, auto shape,
                           double markY) {
        if (xs.empty()) return;
        out += "<path class=\"mark " + std::string(kind) + extra + "\" d=\"";
        for (const double mx : xs) out += shape(mx, markY);
        out += "\"/>\n";
    };
    // The tips stand one unit inside the frame's top and bottom edges, and the marks reach inwards
    // from there.
    marks(trace.posInfX, "posinf", UpMark, kPlotTop + 1);
    marks(trace.negInfX, "neginf", DownMark, kPlotBottom - 1);
    marks(trace.nanX, "nan", Diamond, zeroY);
}

// A long text is cut to three significant digits: for 1234.5678 the scale is 10^(3 - 2) = 10,
// which gives 1230. Zero returns early, as it has no logarithm.
std::string AxisText(double value) {
    std::string text = NumberText(static_cast<float>(value));
    if (text.size() <= 8 || value == 0) return text;
    const double scale = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - 2);
    return NumberText(static_cast<float>(std::round(value / scale) * scale));
}

void LegendTrace(std::string& out, const std::string& cls, double x, double y) {
    out += "<path class=\"" + cls + "\" d=\"M" + Num(x) + " " + Num(y + 2) + "l6 -6l6 8l6 -4\"/>\n";
}

// Returns the x where the next legend entry can begin, past the last text and a gap of 14.
double LegendNonFiniteMarks(std::string& out, double x, double y) {
    out += "<path class=\"mark\" d=\"" + UpMark(x + 4, y - 4) + DownMark(x + 14, y + 5) + "\"/>\n";
    x += 24;
    Text(out, x, y + 4, "s m", "+inf, -inf");
    x += TextWidth("+inf, -inf", 10) + 14;
    out += "<path class=\"mark\" d=\"" + Diamond(x + 4, y) + "\"/>\n";
    x += 14;
    Text(out, x, y + 4, "s m", "nan");
    return x + TextWidth("nan", 10) + 14;
}

bool HasNonFinite(const Trace& trace) {
    return trace.posInf + trace.negInf + trace.nan > 0;
}

// Counts of zero are left out: 2, 0 and 1 give "2 +inf · 1 nan". HasNonFinite tells whether there
// is anything to note.
void NonFiniteNote(std::string& out, const Trace& trace, double labelY) {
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
}

// Inside the group coordinates are the chart's own, so the kPlot constants fit every chart. The
// caller must close the group.
void OpenChart(std::string& out, const std::string& classes, double x, double y) {
    out += "<g class=\"" + classes + "\" transform=\"translate(" + Num(x) + " " + Num(y) + ")\">\n";
}

// `title` and `what` go in as markup and must come already escaped; `right` is escaped by Text.
void ChartTitle(std::string& out, const std::string& title, const std::string& what,
                const std::string& right) {
    out += "<text x=\"0\" y=\"11\" class=\"s\" xml:space=\"preserve\"><tspan class=\"b\">" + title +
           "</tspan><tspan class=\"m\"> \xC2\xB7 " + what + "</tspan></text>\n";
    Text(out, kPlotLeft + kPlotColumns, 11, "s m end", right);
}

// Needs range.hi above range.lo, as their difference divides. For -1 to 3 zero lies 3/4 of the way
// down. The y is returned even when zero is outside the range and so outside the frame; the line
// is drawn only when zero is strictly inside.
double PlotFrame(std::string& out, const char* frameClass, const ValueRange& range) {
    Rect(out, kPlotLeft, kPlotTop, kPlotColumns, kPlotHeight, frameClass);
    const double zeroY = kPlotTop + range.hi / (range.hi - range.lo) * kPlotHeight;
    if (range.lo < 0 && range.hi > 0) {
        Line(out, kPlotLeft, zeroY, kPlotLeft + kPlotColumns, zeroY, "zero");
    }
    return zeroY;
}

void ValueLabels(std::string& out, const ValueRange& range) {
    Text(out, kPlotLeft - 4, kPlotTop + 8, "s m end", AxisText(range.hi));
    Text(out, kPlotLeft - 4, kPlotBottom, "s m end", AxisText(range.lo));
}

// A single sample gets just the "0", since its last index is the same. The baseline is returned so
// that a note can be set on the same line.
double IndexLabels(std::string& out, size_t count) {
    const double labelY = kPlotBottom + 12;
    if (count > 0) Text(out, kPlotLeft, labelY, "s m", "0");
    if (count > 1)
        Text(out, kPlotLeft + kPlotColumns, labelY, "s m end", std::to_string(count - 1));
    return labelY;
}

}  // namespace vibdesc::plot
