// Text in vibdesc plot's SVG and HTML: escaped so that a file name of any bytes keeps the
// document well-formed, and coordinates written without the locale's decimal point.
#ifndef VIBDESC_PLOT_SVG_TEXT_H
#define VIBDESC_PLOT_SVG_TEXT_H

#include <string>
#include <string_view>

namespace vibdesc::plot {

// `text` as XML character data or attribute value. Bytes that are not UTF-8 and characters that
// XML cannot hold become U+FFFD.
std::string Escaped(std::string_view text);

// A coordinate with at most one decimal.
std::string Num(double value);

}  // namespace vibdesc::plot

#endif  // VIBDESC_PLOT_SVG_TEXT_H
