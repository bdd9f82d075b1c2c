// Receives the library's log lines: the tool exports its own __android_log_print, which the
// dynamic linker prefers over the host log library's. Lines at or above the chosen level go to
// stderr as "KelVibratorDescParser: error: message", on one line with control characters
// escaped; by default nothing is shown. The loader's progress line, which the library logs at
// error priority for every file, is no problem and shows at the info level only.
//
// Whatever the level, the formats of the error lines are kept for the command to look at: some
// outcomes of a read (reading that stopped at an element without "TYPE") show only in the log.
#ifndef VIBDESC_CORE_LOG_SINK_H
#define VIBDESC_CORE_LOG_SINK_H

#include <string>
#include <vector>

namespace vibdesc {

enum class LogLevel {
    kNone,   // drop every line
    kError,  // errors only
    kInfo,   // every value read, and the errors
};

void SetLogLevel(LogLevel level);

// The name that lines show for standard input, which the library opens as kStdinPath.
inline constexpr char kStdinShown[] = "<stdin>";

// One line as the library wrote it.
struct LoggedLine {
    int priority = 0;
    std::string text;  // formatted, as the log would hold it
};

// While on, every line received, shown or not, is also kept for TakeLines: what the library
// logs is part of what it reads from a file.
void KeepLines(bool keep);

// The lines kept since the last call, in order; the list is emptied.
std::vector<LoggedLine> TakeLines();

// The formats (not the formatted texts) of the error lines received since the last call, shown
// or not, in order; the list is emptied.
std::vector<std::string> TakeErrorFormats();

}  // namespace vibdesc

#endif  // VIBDESC_CORE_LOG_SINK_H
