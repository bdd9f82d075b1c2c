/*
 * Stores each __android_log_print call as a LogLine in a shared list that TakeLogLines empties.
 * One mutex guards the list for both sides.
 */
#include "support/log_capture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/log_text.h"

namespace kel_test {
namespace {

std::mutex gMutex;
std::vector<LogLine> gLines;

}  // namespace

std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << line.priority << " " << line.tag << ": \"" << line.text << "\"";
}

LogLine Info(std::string text) {
    // The format stays empty because operator== ignores it.
    return {4, "KelVibratorDescParser", "", std::move(text)};
}

LogLine Error(std::string text) {
    return {6, "KelVibratorDescParser", "", std::move(text)};
}

std::vector<LogLine> TakeLogLines() {
    std::lock_guard<std::mutex> lock(gMutex);
    std::vector<LogLine> lines;
    // Swapping with an empty vector returns the lines and clears the capture in one step under the
    // lock.
    lines.swap(gLines);
    return lines;
}

}  // namespace kel_test

extern "C" __attribute__((visibility("default"), format(printf, 3, 4))) int __android_log_print(
        int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = platform::FormatLogText(fmt, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(kel_test::gMutex);
    kel_test::gLines.push_back({prio, tag, fmt, std::move(text)});
    return 1;
}
