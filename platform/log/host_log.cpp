// Host stand-in for the platform's log library: writes each line to stderr in logcat's "tag"
// form, "E/Tag: message". A program that defines and exports its own __android_log_print takes
// precedence over this one, because the library resolves the name through the dynamic linker.
#include <unistd.h>

#include <cstdarg>
#include <string>

#include "platform/log.h"
#include "platform/log_text.h"

extern "C" __attribute__((visibility("default"))) int __android_log_print(int prio, const char* tag,
                                                                          const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = platform::FormatLogText(fmt, args);
    va_end(args);
    // One line per message, as logcat shows it: a trailing line feed of the message is not doubled.
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::string line;
    line.reserve(text.size() + 64);
    line += platform::PriorityLetter(prio);
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    line += '\n';
    // A single write keeps lines of concurrent callers whole.
    const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return written < 0 ? -1 : 1;
}
