// What the library reads from a text, records and log lines alike, and whether two texts read
// the same: the promise of `vibdesc fmt`, checked on every file it formats.
#ifndef VIBDESC_FMT_SAME_READING_H
#define VIBDESC_FMT_SAME_READING_H

#include <string>
#include <vector>

#include "core/log_sink.h"
#include "core/read_file.h"
#include "fmt/memory_text.h"
#include "kel_vibrator_desc.h"

namespace vibdesc {

struct Reading {
    FileRead read;
    std::vector<KelVibratorDesc> records;
    std::vector<LoggedLine> lines;
};

// Reads `text` with ParseSingleVibratorDesc from `memory`, which keeps one path for every text
// read through it, so that the loader's lines, which name the path, compare. False when the text
// cannot be put there.
bool ReadText(MemoryText& memory, const std::string& text, Reading& reading);

// Empty when the readings are the same, bit for bit: the status, every record and every log line
// in order. Otherwise what differs first.
std::string ReadingDifference(const Reading& a, const Reading& b);

}  // namespace vibdesc

#endif  // VIBDESC_FMT_SAME_READING_H
