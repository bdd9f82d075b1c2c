#include "core/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/standard_output.h"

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
    const std::string text(head, static_cast<size_t>(in.gcount()));
    return text.find(kWrittenMark) != std::string::npos ||
           text.find(kViewWrittenMark) != std::string::npos;
}

bool MayWrite(const char* command, const OutputGuard& guard, const std::string& path,
              bool listedAsOwn, const char* what) {
    if (path == "-") return true;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return true;  // a new file, or one fopen will name
    if (IsInputFile(guard, info)) {
        std::fprintf(stderr,
                     "vibdesc %s: %s is a file that this command reads; a %s is never "
                     "written onto it\n",
                     command, path.c_str(), what);
        return false;
    }
    // An earlier index vouches for the file under its name, not for one that a link there leads
    // to: that one is replaced, through the link, only as `-o FILE` through a link would be.
    struct stat name {};
    if (listedAsOwn && (::lstat(path.c_str(), &name) != 0 || S_ISLNK(name.st_mode))) {
        listedAsOwn = false;
    }
    if (!S_ISREG(info.st_mode) || listedAsOwn || guard.overwrite || HasWrittenMark(path)) {
        return true;
    }
    std::fprintf(stderr,
                 "vibdesc %s: %s exists and is not a %s that vibdesc wrote; name another "
                 "file, or replace it with --overwrite\n",
                 command, path.c_str(), what);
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

bool ReplaceFile(const std::string& path, const std::string& text, bool sync, std::string& why) {
    struct stat info {};
    const bool exists = ::lstat(path.c_str(), &info) == 0;
    // A symbolic link stays one: the file it leads to is the one replaced.
    std::string target = path;
    if (exists && S_ISLNK(info.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) == nullptr || ::stat(resolved, &info) != 0) {
            why = std::strerror(errno);
            return false;
        }
        target = resolved;
    }
    mode_t mode = 0;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const size_t slash = target.rfind('/');
    std::string temporary =
            (slash == std::string::npos ? "" : target.substr(0, slash + 1)) + ".vibdesc-XXXXXX";
    const int fd = ::mkstemp(&temporary[0]);
    if (fd < 0) {
        why = std::string("cannot create a file beside it: ") + std::strerror(errno);
        return false;
    }
    bool ok = ::fchmod(fd, mode) == 0;
    // The owner is kept where we may (as root); a user's own file is theirs already.
    if (ok && exists && ::fchown(fd, info.st_uid, info.st_gid) != 0 && errno != EPERM) ok = false;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // no progress, and no word why
        if (n <= 0) ok = false;
        if (n > 0) done += static_cast<size_t>(n);
    }
    if (ok && sync && ::fsync(fd) != 0) ok = false;
    if (!ok) why = std::strerror(errno);
    // Where the file system defers its trouble (a full disk over NFS), close reports it.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        why = std::strerror(errno);
    }
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool HasOtherLinks(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1;
}

namespace {

bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n =
                ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;  // no progress, and no word why
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes `fd` hold exactly `text`, durably.
bool Rewrite(int fd, const std::string& text) {
    return WriteAll(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
           ::fsync(fd) == 0;
}

}  // namespace

bool RewriteInPlace(const std::string& path, const std::string& old, const std::string& text,
                    std::string& why, bool& restored) {
    restored = true;  // until the file is written into
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    // The copy of the old text, private to whoever runs vibdesc, beside the file and named after
    // it, so that a run cut short (a crash, a kill) leaves the old text where it is found.
    std::string target = path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) target = resolved;
    const size_t slash = target.rfind('/');
    std::string copy =
            target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".vibdesc-old-XXXXXX";
    const int copyFd = ::mkstemp(&copy[0]);
    if (copyFd < 0) {
        why = std::string("cannot create a copy of it beside it: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    bool copied = Rewrite(copyFd, old);
    if (!copied) why = std::string("cannot copy it beside it: ") + std::strerror(errno);
    if (::close(copyFd) != 0 && copied) {
        copied = false;
        why = std::string("cannot copy it beside it: ") + std::strerror(errno);
    }
    if (!copied) {
        ::unlink(copy.c_str());
        ::close(fd);
        return false;
    }
    bool ok = Rewrite(fd, text);
    if (!ok) why = std::strerror(errno);
    restored = !ok && Rewrite(fd, old);
    // Where the file system defers its trouble (a full disk over NFS), close reports it.
    if (::close(fd) != 0) {
        if (ok) why = std::strerror(errno);
        ok = false;
        restored = false;
    }
    if (ok || restored) {
        ::unlink(copy.c_str());
    } else {
        why += "; its old text is kept in " + copy;
    }
    return ok;
}

namespace {

// A device or a pipe (/dev/null, a FIFO) is written into, not replaced.
bool WriteStraight(const std::string& path, const std::string& text, std::string& why) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
        why = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (!ok) why = std::strerror(errno);
    if (std::fclose(out) != 0 && ok) {
        ok = false;
        why = std::strerror(errno);
    }
    return ok;
}

}  // namespace

bool WriteOutput(const char* command, const std::string& output, const std::string& text) {
    if (output == "-") return Print(text) && FlushOutput();
    struct stat info {};
    const bool straight = ::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    std::string why;
    if (straight ? WriteStraight(output, text, why) : ReplaceFile(output, text, false, why)) {
        return true;
    }
    std::fprintf(stderr, "vibdesc %s: cannot write %s: %s\n", command, output.c_str(), why.c_str());
    return false;
}

}  // namespace vibdesc
