// A folder of pictures and its index, for plot and plot --compare alike.
#include "plot/folder.h"

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "plot/index_html.h"

namespace vibdesc {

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

bool WriteFolder(
        const std::string& folder, const OutputGuard& guard, size_t fileCount,
        const std::vector<FolderPicture>& pictures,
        const std::function<std::vector<std::string>(size_t)>& pagesOf,
        const std::function<std::string(const std::vector<std::vector<std::string>>&)>& indexOf) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "vibdesc plot: cannot make the folder %s: %s\n", folder.c_str(),
                     error.message().c_str());
        return false;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    // Read before anything is written, since the new index replaces the one this list comes from.
    const std::set<std::string> listed = ListedPictures(prefix);
    const auto mayWrite = [&](const std::string& name) {
        return MayWrite("plot", guard, prefix + name, listed.count(name) > 0);
    };
    // Every first page and the index are known before drawing.
    if (!mayWrite("index.html")) return false;
    for (const FolderPicture& picture : pictures) {
        if (!mayWrite(PictureName(picture.number, fileCount, picture.type, 1))) return false;
    }
    std::set<std::string> written;
    std::vector<std::vector<std::string>> names(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const std::vector<std::string> pages = pagesOf(i);
        for (size_t page = 0; page < pages.size(); ++page) {
            const std::string name =
                    PictureName(pictures[i].number, fileCount, pictures[i].type, page + 1);
            // The number of pages is known only once the picture is drawn, so later pages get
            // their first check here.
            if (!mayWrite(name) || !WriteOutput("plot", prefix + name, pages[page])) return false;
            written.insert(name);
            names[i].push_back(name);
        }
    }
    // Written after the pictures, so its links name files that already exist.
    if (!WriteOutput("plot", prefix + "index.html", indexOf(names))) return false;
    RemoveStalePictures(guard, prefix, listed, written);
    return true;
}

}  // namespace vibdesc
