// Host stand-in for the platform's log library: writes each line to stderr in logcat's "tag"
// form, "E/Tag: message". A program that defines and exports its own __android_log_print takes
// precedence over this one, because the library resolves the name through the dynamic linker.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace {

char PriorityLetter(int prio) {
    static constexpr char kLetters[] = "??VDIWEFS";  // logcat's order, from 2 (verbose) to 8
    return (prio >= 2 && prio <= 8) ? kLetters[prio] : '?';
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int __android_log_print(int prio, const char* tag,
                                                                          const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    if (needed < 0) {
        va_end(args);
        return -1;
    }
    std::string line;
    line.reserve(static_cast<size_t>(needed) + std::strlen(tag) + 5);
    line += PriorityLetter(prio);
    line += '/';
    line += tag;
    line += ": ";
    const size_t textStart = line.size();
    line.resize(textStart + static_cast<size_t>(needed) + 1);
    std::vsnprintf(&line[textStart], static_cast<size_t>(needed) + 1, fmt, args);
    va_end(args);
    line.resize(textStart + static_cast<size_t>(needed));
    // One line per message, as logcat shows it: a trailing line feed of the message is not doubled.
    while (line.size() > textStart && line.back() == '\n') line.pop_back();
    line += '\n';
    // A single write keeps lines of concurrent callers whole.
    const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    return written < 0 ? -1 : 1;
}
