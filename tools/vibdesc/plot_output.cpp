/*
 * Decides where a picture may go, writes it, and clears away pictures that an earlier run left
 * behind. GuardFor turns the paths a command reads into file identities, and MayWrite and
 * RemoveStalePictures compare against these before they touch a file. WritePicture makes no such
 * check and empties an existing file on opening it, so MayWrite has to be asked first.
 * ListedPictures reads the index as it stands on disk, so it has to run before a new index
 * replaces the old one.
 */
#include "plot_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vibdesc {
namespace {

bool IsInput(const OutputGuard& guard, const struct stat& info) {
    const FileId id{info.st_dev, info.st_ino};
    return std::find(guard.inputs.begin(), guard.inputs.end(), id) != guard.inputs.end();
}

// The mark stands on the second line; a little more is read in case a line ending was changed.
bool HasWrittenMark(const std::string& path) {
    // A file that cannot be opened yields no bytes and so counts as unmarked. A file shorter than
    // the buffer is fine, since gcount gives what was really read.
    std::ifstream in(path, std::ios::binary);
    char head[256];
    in.read(head, sizeof head);
    return std::string(head, static_cast<size_t>(in.gcount())).find(kWrittenMark) !=
           std::string::npos;
}

// A picture's name as PictureName makes it: no folder, no leading dot, ".svg" at the end.
bool IsPictureName(const std::string& name) {
    // Five characters is the shortest name possible, as in "a.svg".
    if (name.size() < 5 || name[0] == '.' || name.compare(name.size() - 4, 4, ".svg") != 0) {
        return false;
    }
    // With '/', '%' and '&' excluded, the text of a link is the file's name as it stands:
    // "a%20b.svg" is refused, not decoded.
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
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

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    if (path == "-" || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // In /dev and /proc a name stands for an open file (/dev/stdin, a shell's /dev/fd/63), and
    // a name beside it is no place for a picture.
    std::error_code error;
    // Made absolute first, because a bare "a.txt" has an empty parent. Links are then resolved, so
    // a folder that leads into /dev is seen as such.
    const std::filesystem::path folder =
            std::filesystem::weakly_canonical(std::filesystem::absolute(path).parent_path(), error);
    if (error) return false;
    // The first part is the root and the second the top folder: "/dev/fd" gives "/", "dev", "fd".
    auto part = folder.begin();
    if (part == folder.end() || ++part == folder.end()) return true;  // the root folder
    return *part != "dev" && *part != "proc";
}

std::string PictureBeside(const std::string& file, const std::string& suffix) {
    if (!IsRegularFile(file)) return "-";
    const size_t slash = file.rfind('/');
    const size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.rfind('.');
    // In "dir.d/file" the dot (3) lies before the name (6), and in ".rc" it starts the name;
    // neither has an extension, so the suffix is simply added.
    const bool hasExtension = dot != std::string::npos && dot > nameBegin;
    std::string output = (hasExtension ? file.substr(0, dot) : file) + suffix;
    // "a.svg" with ".svg" would give itself back, so it becomes "a.svg.svg".
    if (output == file) output += suffix;
    return output;
}

bool MayWrite(const OutputGuard& guard, const std::string& path, bool listedAsOwn) {
    if (path == "-") return true;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return true;  // a new file, or one fopen will name
    // Tested ahead of the permissions below, so that not even --overwrite lets an input through.
    if (IsInput(guard, info)) {
        std::fprintf(stderr,
                     "vibdesc plot: %s is a file that this command reads; a picture is never "
                     "written onto it\n",
                     path.c_str());
        return false;
    }
    // The mark is looked for last: opening a pipe to read it could block, and non-regular files
    // have passed by then.
    if (!S_ISREG(info.st_mode) || listedAsOwn || guard.overwrite || HasWrittenMark(path)) {
        return true;
    }
    std::fprintf(stderr,
                 "vibdesc plot: %s exists and is not a picture that vibdesc wrote; name another "
                 "file, or replace it with --overwrite\n",
                 path.c_str());
    return false;
}

bool WritePicture(const std::string& output, const std::string& text) {
    const bool toStdout = output == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vibdesc plot: cannot write %s: %s\n", output.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Kept now, because closing the file may change errno.
    int error = written ? 0 : errno;
    // Buffered bytes may fail only here, on a full disk for instance. Stdout is flushed but left
    // open for the rest of the process.
    const bool closed = toStdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (written && !closed) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::fprintf(stderr, "vibdesc plot: cannot write %s: %s\n", output.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

std::set<std::string> ListedPictures(const std::string& folder) {
    const std::string index = folder + "index.html";
    std::set<std::string> listed;
    if (!HasWrittenMark(index)) return listed;
    std::ifstream in(index, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr char kHref[] = "href=\"";
    for (size_t at = text.find(kHref); at != std::string::npos; at = text.find(kHref, at)) {
        // Steps over the six characters of the match, without the terminator that sizeof counts,
        // so the next search moves on.
        at += sizeof kHref - 1;
        const size_t end = text.find('"', at);
        if (end == std::string::npos) break;
        const std::string name = text.substr(at, end - at);
        if (IsPictureName(name)) listed.insert(name);
    }
    return listed;
}

void RemoveStalePictures(const OutputGuard& guard, const std::string& folder,
                         const std::set<std::string>& listed,
                         const std::set<std::string>& written) {
    for (const std::string& name : listed) {
        if (written.count(name) > 0) continue;
        const std::string path = folder + name;
        struct stat info {};
        // lstat does not follow links, so a symbolic link under a listed name is not regular and
        // stays. A picture already gone is passed over silently.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsInput(guard, info)) {
            continue;
        }
        // A failed removal is only reported; the remaining names still get their turn.
        if (::unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "vibdesc plot: cannot remove the earlier picture %s: %s\n",
                         path.c_str(), std::strerror(errno));
        }
    }
}

}  // namespace vibdesc
