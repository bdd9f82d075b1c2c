// Words that several commands' texts are made of.
#ifndef VIBDESC_CORE_TEXT_H
#define VIBDESC_CORE_TEXT_H

#include <cstddef>
#include <string>

namespace vibdesc {

// " → ", between an old value and a new one.
inline constexpr char kArrow[] = " \xE2\x86\x92 ";

// "1 wave", "3 waves".
std::string Count(std::size_t count, const char* one, const char* many);

// A text shown on one line: line ends and other control characters escaped ("\n", "\x1b"), so
// that no byte of a file reaches a terminal raw.
std::string OneLine(const std::string& text);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_TEXT_H
