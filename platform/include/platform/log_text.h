// Formats one log message as printf would, for the programs (tests, vibdesc) that receive the
// library's lines through their own __android_log_print.
#ifndef KEL_PLATFORM_LOG_TEXT_H
#define KEL_PLATFORM_LOG_TEXT_H

#include <cstdarg>
#include <cstdio>
#include <string>

namespace platform {

__attribute__((format(printf, 1, 0))) inline std::string FormatLogText(const char* fmt,
                                                                       va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (needed <= 0) return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    std::vsnprintf(&text[0], text.size() + 1, fmt, args);
    return text;
}

// The letter logcat shows for a priority, from 2 (verbose) to 8 (silent).
inline char PriorityLetter(int prio) {
    static constexpr char kLetters[] = "??VDIWEFS";
    return (prio >= 2 && prio <= 8) ? kLetters[prio] : '?';
}

}  // namespace platform

#endif  // KEL_PLATFORM_LOG_TEXT_H
