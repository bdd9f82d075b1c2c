#include "plot/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/standard_output.h"

namespace vibdesc {

namespace {

// A picture's name as PictureName makes it: no folder, no leading dot, ".svg" at the end.
bool IsPictureName(const std::string& name) {
    if (name.size() < 5 || name[0] == '.' || name.compare(name.size() - 4, 4, ".svg") != 0) {
        return false;
    }
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!plain) return false;
    }
    return true;
}

// The pictures that vibdesc's own index.html in `folder` (ending in '/') lists; none when there
// is no such index. Only plain names of pictures count: nothing outside the folder.
std::set<std::string> ListedPictures(const std::string& folder) {
    const std::string index = folder + "index.html";
    std::set<std::string> listed;
    if (!HasWrittenMark(index)) return listed;
    std::ifstream in(index, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr char kHref[] = "href=\"";
    for (size_t at = text.find(kHref); at != std::string::npos; at = text.find(kHref, at)) {
        at += sizeof kHref - 1;
        const size_t end = text.find('"', at);
        if (end == std::string::npos) break;
        const std::string name = text.substr(at, end - at);
        if (IsPictureName(name)) listed.insert(name);
    }
    return listed;
}

// Removes from `folder` the pictures of `listed` that this run did not write again (`written`),
// leaving every other file alone; an input is never removed. False when one could not be removed:
// the folder then holds a picture that its index no longer lists.
bool RemoveStalePictures(const OutputGuard& guard, const std::string& folder,
                         const std::set<std::string>& listed,
                         const std::set<std::string>& written) {
    bool removed = true;
    for (const std::string& name : listed) {
        if (written.count(name) > 0) continue;
        const std::string path = folder + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || IsInput(guard, path)) {
            continue;
        }
        if (::unlink(path.c_str()) != 0) {
            std::fprintf(stderr, "vibdesc plot: cannot remove the earlier picture %s: %s\n",
                         path.c_str(), std::strerror(errno));
            removed = false;
        }
    }
    return removed;
}

}  // namespace

// Tells a folder from a single picture by its path, and fills a folder in a fixed order: check
// names, write pictures, write the index, remove stale pictures. Every write is preceded by a
// check against the names an earlier index listed. A failure returns false at once, so pages
// already written stay, but the removal of old ones is not reached.
bool IsFolder(const std::string& output) {
    std::error_code ignored;
    // The emptiness test comes first because back() needs a character; the error code makes a
    // failed lookup count as no folder instead of throwing.
    return !output.empty() &&
           (output.back() == '/' || std::filesystem::is_directory(output, ignored));
}

int OpenPictureFolder(const std::string& folder, const OutputGuard& guard,
                      const std::vector<std::string>& names, PictureFolder& opened) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "vibdesc plot: cannot make the folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return kWriteFailedStatus;
    }
    opened.guard = &guard;
    opened.prefix = folder.back() == '/' ? folder : folder + "/";
    opened.listed = ListedPictures(opened.prefix);
    if (!MayWrite("plot", guard, opened.prefix + "index.html", false)) return 1;
    for (const std::string& name : names) {
        if (!MayWrite("plot", guard, opened.prefix + name, opened.listed.count(name) > 0)) {
            return 1;
        }
    }
    return 0;
}

int WriteIntoFolder(PictureFolder& folder, const std::string& name, const std::string& text) {
    const std::string path = folder.prefix + name;
    if (!MayWrite("plot", *folder.guard, path, folder.listed.count(name) > 0)) return 1;
    if (!WriteOutput("plot", path, text)) return kWriteFailedStatus;
    folder.written.insert(name);
    return 0;
}

int CloseWithIndex(PictureFolder& folder, const std::string& indexHtml) {
    if (!WriteOutput("plot", folder.prefix + "index.html", indexHtml)) return kWriteFailedStatus;
    return RemoveStalePictures(*folder.guard, folder.prefix, folder.listed, folder.written)
                   ? 0
                   : kWriteFailedStatus;
}

}  // namespace vibdesc
