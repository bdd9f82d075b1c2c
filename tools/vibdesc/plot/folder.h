// A folder of vibdesc plot's pictures and its index.html: made or reused, its earlier pictures
// (those its earlier index listed) replaced or removed, every other file in it left alone.
#ifndef VIBDESC_PLOT_FOLDER_H
#define VIBDESC_PLOT_FOLDER_H

#include <set>
#include <string>
#include <vector>

#include "core/output.h"

namespace vibdesc {

// Whether OUT names a folder of pictures rather than one picture: it ends in '/' or is a folder.
bool IsFolder(const std::string& output);

struct PictureFolder {
    const OutputGuard* guard = nullptr;
    std::string prefix;             // the folder, ending in '/'
    std::set<std::string> listed;   // the pictures of the earlier index of vibdesc's
    std::set<std::string> written;  // those of this run
};

// The functions below return 0 when done, 1 when a file there may not be replaced, and
// kWriteFailedStatus when a write failed, each said on stderr.

// Makes the folder, or takes it as it is, and checks before anything in it changes that the
// index and the pictures `names` may be written there.
int OpenPictureFolder(const std::string& folder, const OutputGuard& guard,
                      const std::vector<std::string>& names, PictureFolder& opened);

// Writes one picture into the folder, whole or not at all.
int WriteIntoFolder(PictureFolder& folder, const std::string& name, const std::string& text);

// Writes the index, then removes the earlier pictures that this run did not write again.
int CloseWithIndex(PictureFolder& folder, const std::string& indexHtml);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_FOLDER_H
