// What the library reads from a text, records and log lines alike, and whether two texts read
// the same: the promise of `vibdesc fmt`, checked on every file it formats.
#ifndef VIBDESC_FMT_SAME_READING_H
#define VIBDESC_FMT_SAME_READING_H

#include <string>
#include <vector>

#include "kel_vibrator_desc.h"
#include "log_sink.h"
#include "read_file.h"

namespace vibdesc {

struct Reading {
    FileRead read;
    std::vector<KelVibratorDesc> records;
    std::vector<LoggedLine> lines;
};

// A text in a file of its own, which the library opens by path; nothing stays on disk. Several
// texts read through one keep one path, so that the loader's lines, which name it, compare.
class MemoryText {
  public:
    MemoryText();
    ~MemoryText();
    MemoryText(const MemoryText&) = delete;
    MemoryText& operator=(const MemoryText&) = delete;

    // Reads `text` with ParseSingleVibratorDesc. False when it cannot be put in a file.
    bool Read(const std::string& text, Reading& reading);

  private:
    int fd_;
    std::string path_;
};

// Empty when the readings are the same, bit for bit: the status, every record and every log line
// in order. Otherwise what differs first.
std::string ReadingDifference(const Reading& a, const Reading& b);

}  // namespace vibdesc

#endif  // VIBDESC_FMT_SAME_READING_H
