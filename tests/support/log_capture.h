// Captures the library's log lines: the test program exports its own __android_log_print, which
// the dynamic linker prefers over the host log library's.
#ifndef KEL_TESTS_LOG_CAPTURE_H
#define KEL_TESTS_LOG_CAPTURE_H

#include <ostream>
#include <string>
#include <vector>

namespace kel_test {

struct LogLine {
    int priority;
    std::string tag;
    std::string format;
    std::string text;  // the formatted line

    bool operator==(const LogLine& other) const {
        return priority == other.priority && tag == other.tag && text == other.text;
    }
};

std::ostream& operator<<(std::ostream& out, const LogLine& line);

// An expected line under the library's tag.
LogLine Info(std::string text);
LogLine Error(std::string text);

// Every line captured since the last call, in order; the capture is emptied.
std::vector<LogLine> TakeLogLines();

}  // namespace kel_test

#endif  // KEL_TESTS_LOG_CAPTURE_H
