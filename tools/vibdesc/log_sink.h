// Receives the library's log lines: the tool exports its own __android_log_print, which the
// dynamic linker prefers over the host log library's. Lines at or above the chosen level go to
// stderr as "E KelVibratorDescParser: message"; by default nothing is shown.
#ifndef VIBDESC_LOG_SINK_H
#define VIBDESC_LOG_SINK_H

namespace vibdesc {

enum class LogLevel {
    kNone,   // drop every line
    kError,  // errors only
    kInfo,   // every value read, and the errors
};

void SetLogLevel(LogLevel level);

}  // namespace vibdesc

#endif  // VIBDESC_LOG_SINK_H
