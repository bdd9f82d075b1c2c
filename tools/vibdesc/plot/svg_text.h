// Text in vibdesc plot's SVG and HTML: escaped so that a file name of any bytes keeps the
// document well-formed, and coordinates written without the locale's decimal point.
#ifndef VIBDESC_PLOT_SVG_TEXT_H
#define VIBDESC_PLOT_SVG_TEXT_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vibdesc::plot {

// `text` as XML character data or attribute value. Bytes that are not UTF-8 and characters that
// XML cannot hold become U+FFFD.
std::string Escaped(std::string_view text);

// A coordinate with at most one decimal.
std::string Num(double value);

// Room for any Num.
inline constexpr size_t kNumSize = 32;

// Num's text at `out`, which has room for kNumSize bytes; returns its end. A picture holds a
// coordinate pair per sample.
char* WriteNum(char* out, double value);

// Num's text after the end of `out`.
void AppendNum(std::string& out, double value);

}  // namespace vibdesc::plot

#endif  // VIBDESC_PLOT_SVG_TEXT_H
