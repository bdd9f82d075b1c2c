/*
 * Each call of __android_log_print first stores the format of an error, then decides whether the
 * line is shown, and formats the text only if it will be shown or kept. The level and the keep
 * switch are atomics read without a lock, while both lists share gFormatsMutex and are emptied by
 * swapping. Level and switch have to be set before the reading they are meant to cover, because a
 * line dropped on arrival cannot be recovered later.
 */
#include "core/log_sink.h"

#include "core/read_file.h"
#include "core/text.h"
#include "platform/log_text.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace vibdesc {
namespace {

std::atomic<LogLevel> gLevel{LogLevel::kNone};

std::mutex gFormatsMutex;
std::vector<std::string> gErrorFormats;
std::atomic<bool> gKeepLines{false};
std::vector<LoggedLine> gLines;  // under gFormatsMutex

constexpr int kInfoPriority = 4;
constexpr int kErrorPriority = 6;

// The loader's line for every file it opens: news at the info level only.
constexpr char kProgressFormat[] = "%s parse:%s";

bool Shown(int priority, const char* format) {
    switch (gLevel.load(std::memory_order_relaxed)) {
        case LogLevel::kNone:
            return false;
        case LogLevel::kError:
            // At this level priority 5 is dropped and 6 passes, unless its format is the progress
            // one. The null test must come first, since strcmp needs a real string.
            return priority >= kErrorPriority &&
                   (format == nullptr || std::strcmp(format, kProgressFormat) != 0);
        case LogLevel::kInfo:
            return priority >= kInfoPriority;
    }
    return false;
}

void KeepErrorFormat(int priority, const char* format) {
    if (priority < kErrorPriority || format == nullptr) return;
    std::lock_guard<std::mutex> lock(gFormatsMutex);
    gErrorFormats.emplace_back(format);
}

const char* PriorityWord(int priority) {
    if (priority >= kErrorPriority) return priority == kErrorPriority ? "error" : "fatal";
    if (priority == 5) return "warning";
    return priority == kInfoPriority ? "info" : "debug";
}

void KeepLine(int priority, const std::string& text) {
    if (!gKeepLines.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(gFormatsMutex);
    gLines.push_back({priority, text});
}

}  // namespace

void KeepLines(bool keep) {
    gKeepLines.store(keep, std::memory_order_relaxed);
}

std::vector<LoggedLine> TakeLines() {
    std::lock_guard<std::mutex> lock(gFormatsMutex);
    std::vector<LoggedLine> lines;
    lines.swap(gLines);
    return lines;
}

void SetLogLevel(LogLevel level) {
    gLevel.store(level, std::memory_order_relaxed);
}

std::vector<std::string> TakeErrorFormats() {
    std::lock_guard<std::mutex> lock(gFormatsMutex);
    std::vector<std::string> formats;
    formats.swap(gErrorFormats);
    return formats;
}

}  // namespace vibdesc

extern "C" __attribute__((visibility("default"), format(printf, 3, 4))) int __android_log_print(
        int prio, const char* tag, const char* fmt, ...) {
    vibdesc::KeepErrorFormat(prio, fmt);
    const bool shown = vibdesc::Shown(prio, fmt);
    // KeepErrorFormat has already run by now, so leaving early saves the formatting without losing
    // an error's format.
    if (!shown && !vibdesc::gKeepLines.load(std::memory_order_relaxed)) return 1;
    va_list args;
    va_start(args, fmt);
    std::string text = platform::FormatLogText(fmt, args);
    va_end(args);
    // Kept before the trimming and renaming below, so TakeLines returns the text with its trailing
    // newlines and the path as logged.
    vibdesc::KeepLine(prio, text);
    if (!shown) return 1;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    for (size_t at = text.find(vibdesc::kStdinPath); at != std::string::npos;
         at = text.find(vibdesc::kStdinPath, at)) {
        // sizeof counts the terminating zero, hence the - 1.
        text.replace(at, sizeof vibdesc::kStdinPath - 1, vibdesc::kStdinShown);
    }
    std::fprintf(stderr, "%s: %s: %s\n", tag, vibdesc::PriorityWord(prio),
                 vibdesc::OneLine(text).c_str());
    return 1;
}
