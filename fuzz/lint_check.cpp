#include "lint_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "kel_vibrator_desc.h"
#include "lint_checks.h"

namespace kel_fuzz {
namespace {

// The input in a file of its own, opened by path; no trace stays on disk.
class MemoryFile {
  public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("lint", MFD_CLOEXEC)) {
        size_t done = 0;
        while (fd_ >= 0 && done < size) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        written_ = fd_ >= 0 && done == size;
        std::snprintf(path_, sizeof path_, "/proc/self/fd/%d", fd_);
    }
    ~MemoryFile() {
        if (fd_ >= 0) close(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool written() const { return written_; }
    const char* path() const { return path_; }

  private:
    int fd_;
    bool written_ = false;
    char path_[64];
};

}  // namespace

std::string CheckLintFile(const uint8_t* data, size_t size) {
    const MemoryFile file(data, size);
    if (!file.written()) return "";  // the machine's trouble, not the input's
    vibdesc::ParsedFile parsed;
    std::string ioError;
    if (!vibdesc::ParseDescriptionFile(file.path(), parsed, ioError)) {
        return "lint could not read a readable file: " + ioError;
    }
    const bool lintHasDocument = parsed.doc != nullptr;
    const std::vector<vibdesc::Diagnostic> diagnostics = vibdesc::LintParsedFile(parsed);
    const long lines = static_cast<long>(parsed.lineStarts.size());
    for (const vibdesc::Diagnostic& d : diagnostics) {
        if (d.check.empty() || d.message.empty()) return "a diagnostic without a name or message";
        if (d.where.line < 1 || d.where.line > lines + 1 || d.where.column < 1) {
            return "diagnostic [" + d.check + "] at " + std::to_string(d.where.line) + ":" +
                   std::to_string(d.where.column) + " lies outside a file of " +
                   std::to_string(lines) + " lines";
        }
    }
    // Lint must read the nodes the library reads: both or neither get a document.
    std::vector<KelVibratorDesc> descs;
    const int32_t status = ParseSingleVibratorDesc(descs, file.path());
    if ((status == -2) == lintHasDocument) {
        return "lint and the library disagree on whether the file is a document (status " +
               std::to_string(status) + ")";
    }
    return "";
}

}  // namespace kel_fuzz
