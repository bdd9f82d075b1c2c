/*
 * Turns one description file into records, or into a short reason why there are none.
 * WhyUnreadable is asked first; only then does the library parse the file, and its status is
 * worded together with the error formats that the log sink kept. SayReadTrouble prints the
 * resulting FileRead on stderr.
 */
#include "core/read_file.h"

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

FileRead ReadDescriptionFile(const std::string& path, std::vector<KelVibratorDesc>& descs) {
    FileRead read;
    read.failure = WhyUnreadable(path);
    if (!read.failure.empty()) {
        read.unreadable = true;
        return read;
    }
    // Formats kept from earlier work are dropped here, so those taken after the parse belong to
    // this file.
    TakeErrorFormats();
    read.status = ParseSingleVibratorDesc(descs, OpenedPath(path));
    const std::vector<std::string> formats = TakeErrorFormats();
    // This status covers two failures, which only the logged format tells apart.
    if (read.status == -14) {
        read.failure = Saw(formats, kNoFileFormat) ? "no such file" : "no root element";
    } else if (read.status == -2) {
        read.failure = "not a well-formed XML document";
    } else if (read.status == -12) {
        read.failure = "out of memory while reading it";
    } else if (read.status != 0) {
        read.failure = "cannot be read";
    }
    read.stopped = read.status == 0 && Saw(formats, kStoppedFormat);
    return read;
}

void SayReadTrouble(const char* command, const std::string& name, const FileRead& read) {
    if (!read.failure.empty()) {
        SayFileTrouble(command, name, read.failure);
    } else if (read.stopped) {
        SayFileTrouble(command, name,
                       std::string(kStoppedMessage) + " ('vibdesc lint' shows where)");
    }
}

}  // namespace vibdesc
