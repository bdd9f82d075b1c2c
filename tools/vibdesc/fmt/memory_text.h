// A text in a file of its own in memory, for the library and lint, which open a file by path:
// fmt's check of its layout, the language server's open documents, standard input that cannot be
// opened again. Nothing stays on disk.
#ifndef VIBDESC_FMT_MEMORY_TEXT_H
#define VIBDESC_FMT_MEMORY_TEXT_H

#include <string>

#include "lint/source.h"

namespace vibdesc {

class MemoryText {
  public:
    MemoryText();
    ~MemoryText();
    MemoryText(const MemoryText&) = delete;
    MemoryText& operator=(const MemoryText&) = delete;

    // Replaces the file's bytes with `text`; false when the file cannot hold them.
    bool Write(const std::string& text);
    // One path for the object's life, whatever it holds.
    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

// ParseDescriptionFile of a file holding `text`, which messages call `name`.
bool ParseDescriptionText(const std::string& text, const std::string& name, ParsedFile& file,
                          std::string& ioError);

}  // namespace vibdesc

#endif  // VIBDESC_FMT_MEMORY_TEXT_H
