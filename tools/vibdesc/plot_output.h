// Where vibdesc plot's pictures go, shared by its plain and its --compare form, and what it may
// write there: never onto a file it reads, and onto an existing file only when vibdesc wrote it
// or --overwrite says so.
#ifndef VIBDESC_PLOT_OUTPUT_H
#define VIBDESC_PLOT_OUTPUT_H

#include <set>
#include <string>
#include <vector>

#include "read_file.h"

namespace vibdesc {

// What a command reads and how freely it may replace files.
struct OutputGuard {
    std::vector<FileId> inputs;  // the files read, standard input's among them
    bool overwrite = false;      // --overwrite: an existing file that vibdesc did not write too
};

// The guard for the files `paths` ("-" is standard input); those that cannot be looked at are
// left out, as nothing can be written onto them either.
OutputGuard GuardFor(const std::vector<std::string>& paths, bool overwrite);

// Whether `path` names a regular file that a picture can go beside: not "-", nor a name in /dev
// or /proc such as /dev/stdin or a shell's <(...), even where it leads to a regular file.
bool IsRegularFile(const std::string& path);

// FILE with its extension replaced by `suffix` (".svg", ".compare.svg"), beside it; never FILE
// itself. "-" (stdout) where FILE is not a regular file: such a name has no beside.
std::string PictureBeside(const std::string& file, const std::string& suffix);

// The mark on the second line of every picture and index that vibdesc writes, by which it knows
// its own files again.
inline constexpr char kWrittenMark[] = "<!-- written by vibdesc plot -->";

// Whether `path` may be written: not one of the inputs, and a new file, not a regular file (a
// device, a pipe), a file with kWrittenMark, one of `ownNames` (those an earlier index listed),
// or --overwrite. Says on stderr why not.
bool MayWrite(const OutputGuard& guard, const std::string& path, bool listedAsOwn = false);

// Writes the whole text to `output` ("-": stdout), or says on stderr why it could not.
bool WritePicture(const std::string& output, const std::string& text);

// The pictures that vibdesc's own index.html in `folder` (ending in '/') lists; none when there
// is no such index. Only plain names of pictures count: nothing outside the folder.
std::set<std::string> ListedPictures(const std::string& folder);

// Removes from `folder` the pictures of `listed` that this run did not write again (`written`),
// leaving every other file alone; an input is never removed.
void RemoveStalePictures(const OutputGuard& guard, const std::string& folder,
                         const std::set<std::string>& listed, const std::set<std::string>& written);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_OUTPUT_H
