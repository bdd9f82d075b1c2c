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

// Makes the folder, or takes it as it is, and checks before anything in it changes that the
// index and the pictures `names` may be written there. Says on stderr why not.
bool OpenPictureFolder(const std::string& folder, const OutputGuard& guard,
                       const std::vector<std::string>& names, PictureFolder& opened);

// Writes one picture into the folder, or says on stderr why it may not or could not.
bool WriteIntoFolder(PictureFolder& folder, const std::string& name, const std::string& text);

// Writes the index, then removes the earlier pictures that this run did not write again.
bool CloseWithIndex(PictureFolder& folder, const std::string& indexHtml);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_FOLDER_H
