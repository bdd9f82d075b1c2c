#include "core/read_file.h"

#include <cstdio>

#include "core/log_sink.h"

namespace vibdesc {
namespace {

// The loader's error lines that tell why a read failed or was cut short.
constexpr char kNoFileFormat[] = "%s path:%s,is invalid";
constexpr char kStoppedFormat[] = "%s parsing break, result may not complete";

bool Saw(const std::vector<std::string>& formats, const char* format) {
    for (const std::string& seen : formats) {
        if (seen == format) return true;
    }
    return false;
}

}  // namespace

std::string DisplayName(const std::string& path) {
    return path == "-" ? "<stdin>" : path;
}

bool StdinNamedTwice(const std::vector<std::string>& paths, const char* command) {
    std::size_t count = 0;
    for (const std::string& path : paths) count += path == "-" ? 1 : 0;
    if (count < 2) return false;
    std::fprintf(stderr, "vibdesc %s: '-' (standard input) can be read only once\n", command);
    return true;
}

FileRead ReadDescriptionFile(const std::string& path, std::vector<KelVibratorDesc>& descs) {
    TakeErrorFormats();
    FileRead read;
    // The library opens a path; standard input's own is there on every Linux, Android included.
    read.status = ParseSingleVibratorDesc(descs, path == "-" ? "/proc/self/fd/0" : path.c_str());
    const std::vector<std::string> formats = TakeErrorFormats();
    if (read.status == -14) {
        read.failure = Saw(formats, kNoFileFormat) ? "no such file" : "no root element";
    } else if (read.status == -2) {
        read.failure = "not a well-formed XML document, or not readable";
    } else if (read.status == -12) {
        read.failure = "out of memory while reading it";
    } else if (read.status != 0) {
        read.failure = "cannot be read";
    }
    read.stopped = read.status == 0 && Saw(formats, kStoppedFormat);
    return read;
}

FileRead ReadDescriptionFileSaying(const std::string& path, std::vector<KelVibratorDesc>& descs,
                                   const char* command) {
    const FileRead read = ReadDescriptionFile(path, descs);
    if (read.failure != nullptr) {
        std::fprintf(stderr, "vibdesc %s: %s: %s\n", command, path.c_str(), read.failure);
    } else if (read.stopped) {
        std::fprintf(stderr, "vibdesc %s: %s: %s ('vibdesc lint' shows where)\n", command,
                     path.c_str(), kStoppedMessage);
    }
    return read;
}

}  // namespace vibdesc
