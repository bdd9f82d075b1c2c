// The SVG that vibdesc plot's pictures are drawn in: the style, texts, boxes and lines, and a
// wave's trace as layout.h places it. Both pictures, plain and compared, draw with these.
#ifndef VIBDESC_PLOT_DRAW_H
#define VIBDESC_PLOT_DRAW_H

#include <cstddef>
#include <string>
#include <string_view>

#include "plot/layout.h"

namespace vibdesc::plot {

// One style for the whole picture. Colours stay readable on the white background.
inline constexpr char kStyle[] =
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

// Short waves also get a dot per sample, so that four numbers read as four numbers.
inline constexpr size_t kDotLimit = 48;

// An SVG document's first lines, up to its <svg> start tag: a page as wide as the picture,
// showing its band from `viewTop`, `viewHeight` high.
std::string SvgStart(const std::string& viewTop, const std::string& viewHeight);

void Text(std::string& out, double x, double y, const char* cls, std::string_view text);
void Rect(std::string& out, double x, double y, double width, double height, const char* cls,
          double radius = 0);
void Line(std::string& out, double x1, double y1, double x2, double y2, const char* cls);

// Marker shapes for non-finite samples, as path data at (x, y): +inf points up from the top
// edge, -inf down from the bottom edge, NaN is a diamond on the zero line.
std::string UpMark(double x, double y);
std::string DownMark(double x, double y);
std::string Diamond(double x, double y);

// A trace's line, dots and non-finite marks, in the classes `trace`, `dot` and `mark` with
// `extra` (" old" for the old reading) added.
void DrawTrace(std::string& out, const Trace& trace, bool dotEach, const std::string& extra,
               double zeroY);

// A legend's sample of a trace in `cls`, 18 wide, from (x, y).
void LegendTrace(std::string& out, const std::string& cls, double x, double y);

// A legend's samples of the non-finite marks with their names, from (x, y). Returns the x
// behind them.
double LegendNonFiniteMarks(std::string& out, double x, double y);

// Whether a trace holds an infinity or a NaN: its chart's frame is drawn in "nf" too, and
// NonFiniteNote counts them, in either picture.
bool HasNonFinite(const Trace& trace);

// "1 +inf · 2 nan" between a chart's index labels at `labelY`, for a trace with non-finite
// samples.
void NonFiniteNote(std::string& out, const Trace& trace, double labelY);

// A chart's group, its top-left corner at (x, y).
void OpenChart(std::string& out, const std::string& classes, double x, double y);

// The line above a chart's plot: "TITLE · WHAT" at the left, `right` ("LENGTH 4") at the right.
void ChartTitle(std::string& out, const std::string& title, const std::string& what,
                const std::string& right);

// The plot's frame in `frameClass`, and the zero line where zero lies inside the range. Returns
// the zero's height.
double PlotFrame(std::string& out, const char* frameClass, const ValueRange& range);

// The range's ends on the value axis.
void ValueLabels(std::string& out, const ValueRange& range);

// The first and last index of `count` samples below the plot. Returns the labels' height.
double IndexLabels(std::string& out, size_t count);

// An axis label: the value as NumberText, or rounded to three significant digits where that is
// long.
std::string AxisText(double value);

}  // namespace vibdesc::plot

#endif  // VIBDESC_PLOT_DRAW_H
