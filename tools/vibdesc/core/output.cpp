/*
 * Decides where a command's output may go and writes it there. GuardFor records the identities of
 * the input files, MayWrite checks a target against them and against what already stands at that
 * path, and WriteOutput then opens and fills it. WriteOutput does no checking of its own and
 * truncates an existing file, so MayWrite has to be asked first. Throughout, the path "-" means
 * stdout.
 */
#include "core/output.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vibdesc {
namespace {

bool IsInputFile(const OutputGuard& guard, const struct stat& info) {
    // Device and inode identify the file itself, so another spelling of the path, a symbolic link
    // or a hard link to an input is recognised too.
    const FileId id{info.st_dev, info.st_ino};
    return std::find(guard.inputs.begin(), guard.inputs.end(), id) != guard.inputs.end();
}

}  // namespace

OutputGuard GuardFor(const std::vector<std::string>& paths, bool overwrite) {
    OutputGuard guard;
    guard.overwrite = overwrite;
    for (const std::string& path : paths) {
        if (const std::optional<FileId> id = IdentityOf(path)) guard.inputs.push_back(*id);
    }
    return guard;
}

bool IsInput(const OutputGuard& guard, const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && IsInputFile(guard, info);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // In /dev and /proc a name stands for an open file (/dev/stdin, a shell's /dev/fd/63), and
    // a name beside it is no place for an output.
    std::error_code error;
    // Only the parent is resolved, links included, so a linked folder that leads into /dev or
    // /proc is caught as well.
    const std::filesystem::path folder =
            std::filesystem::weakly_canonical(std::filesystem::absolute(path).parent_path(), error);
    if (error) return false;
    auto part = folder.begin();
    if (part == folder.end() || ++part == folder.end()) return true;  // the root folder
    // The first part is the root "/", so this one is the top folder: "dev" for /dev/fd/63 if
    // /dev/fd is not a link.
    return *part != "dev" && *part != "proc";
}

// The mark stands on the second line; a little more is read in case a line ending was changed.
bool HasWrittenMark(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[256];
    in.read(head, sizeof head);
    return std::string(head, static_cast<size_t>(in.gcount())).find(kWrittenMark) !=
           std::string::npos;
}

bool MayWrite(const char* command, const OutputGuard& guard, const std::string& path,
              bool listedAsOwn) {
    if (path == "-") return true;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return true;  // a new file, or one fopen will name
    // Tested before the overwrite flag and listedAsOwn, so neither of them can permit writing onto
    // an input.
    if (IsInputFile(guard, info)) {
        std::fprintf(stderr,
                     "vibdesc %s: %s is a file that this command reads; a picture is never "
                     "written onto it\n",
                     command, path.c_str());
        return false;
    }
    // Devices and pipes hold no earlier content to lose, so they pass. The mark comes last because
    // looking for it means reading the file.
    if (!S_ISREG(info.st_mode) || listedAsOwn || guard.overwrite || HasWrittenMark(path)) {
        return true;
    }
    std::fprintf(stderr,
                 "vibdesc %s: %s exists and is not a picture that vibdesc wrote; name another "
                 "file, or replace it with --overwrite\n",
                 command, path.c_str());
    return false;
}

std::string OutputBeside(const std::string& file, const std::string& suffix) {
    if (!IsRegularFile(file)) return "-";
    const size_t slash = file.rfind('/');
    const size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.rfind('.');
    // The dot must lie inside the name and not begin it: "dir.d/rec" and ".rec" have no extension,
    // so the suffix is appended to the whole name.
    const bool hasExtension = dot != std::string::npos && dot > nameBegin;
    std::string output = (hasExtension ? file.substr(0, dot) : file) + suffix;
    // With suffix ".svg", "a.svg" would give itself, so it becomes "a.svg.svg" and the input is
    // not its own output.
    if (output == file) output += suffix;
    return output;
}

bool WriteOutput(const char* command, const std::string& output, const std::string& text) {
    const bool toStdout = output == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vibdesc %s: cannot write %s: %s\n", command, output.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // errno is saved at once, because the flush or close below may change it.
    int error = written ? 0 : errno;
    // Buffered data may reach the disk only here, so a full disk can show up after fwrite
    // succeeded. Stdout is flushed but left open for the rest of the process.
    const bool closed = toStdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (written && !closed) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::fprintf(stderr, "vibdesc %s: cannot write %s: %s\n", command, output.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace vibdesc
