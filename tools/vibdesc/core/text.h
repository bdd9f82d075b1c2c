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

}  // namespace vibdesc

#endif  // VIBDESC_CORE_TEXT_H
