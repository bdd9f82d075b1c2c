// A folder of vibdesc plot's pictures, one picture (in pages where it is too tall) per vibrator
// and an index.html listing them: written the same way for `plot` and `plot --compare`.
#ifndef VIBDESC_PLOT_FOLDER_H
#define VIBDESC_PLOT_FOLDER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/output.h"

namespace vibdesc {

// Whether OUT names a folder of pictures rather than one picture: it ends in '/' or is a folder.
bool IsFolder(const std::string& output);

// A picture of the folder: the vibrator's number among the file's `fileCount` and its TYPE (or
// label), which make its name (PictureName).
struct FolderPicture {
    size_t number;
    std::string type;
};

// Writes into `folder` (made when missing) the pages that `pagesOf(i)` draws for each picture i,
// one picture drawn at a time, then the index.html that `indexOf` makes from each picture's page
// names. Every first page's name and the index are checked before anything is written, so a
// folder that holds someone else's file under one of those names is refused unchanged. The
// pictures that an earlier index of vibdesc's listed and this run did not write again are
// removed; nothing else in the folder is touched. Says on stderr what went wrong
// ("vibdesc plot: ...").
bool WriteFolder(
        const std::string& folder, const OutputGuard& guard, size_t fileCount,
        const std::vector<FolderPicture>& pictures,
        const std::function<std::vector<std::string>(size_t)>& pagesOf,
        const std::function<std::string(const std::vector<std::vector<std::string>>&)>& indexOf);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_FOLDER_H
