// Where a command's output goes: a file beside the input, a named file, or stdout; and what it
// may write there: never onto a file it reads, and onto an existing file only when vibdesc wrote
// it or --overwrite says so.
#ifndef VIBDESC_CORE_OUTPUT_H
#define VIBDESC_CORE_OUTPUT_H

#include <string>
#include <vector>

#include "core/read_file.h"

namespace vibdesc {

// What a command reads and how freely it may replace files.
struct OutputGuard {
    std::vector<FileId> inputs;  // the files read, standard input's among them
    bool overwrite = false;      // --overwrite: an existing file that vibdesc did not write too
};

// The guard for the files `paths` ("-" is standard input); those that cannot be looked at are
// left out, as nothing can be written onto them either.
OutputGuard GuardFor(const std::vector<std::string>& paths, bool overwrite);

// Whether `path` names a regular file that an output can go beside: not "-", nor a name in /dev
// or /proc such as /dev/stdin or a shell's <(...), even where it leads to a regular file.
bool IsRegularFile(const std::string& path);

// FILE with its extension replaced by `suffix` (".svg", ".compare.svg"), beside it; never FILE
// itself. "-" (stdout) where FILE is not a regular file: such a name has no beside.
std::string OutputBeside(const std::string& file, const std::string& suffix);

// The mark on the second line of every file that vibdesc writes, by which it knows its own files
// again: plot's pictures and indexes carry the first, view's pages the second.
inline constexpr char kWrittenMark[] = "<!-- written by vibdesc plot -->";
inline constexpr char kViewWrittenMark[] = "<!-- written by vibdesc view -->";

// Whether `file` carries kWrittenMark or kViewWrittenMark.
bool HasWrittenMark(const std::string& file);

// Whether `path` may be written: not one of the inputs, and a new file, not a regular file (a
// device, a pipe), a file with either mark, one that `listedAsOwn` (an earlier index of
// vibdesc's listed it; a symbolic link under that name does not count), or --overwrite. Says on
// stderr why not ("vibdesc <command>: ..."), calling the output `what` ("picture", "page").
bool MayWrite(const char* command, const OutputGuard& guard, const std::string& path,
              bool listedAsOwn = false, const char* what = "picture");

// Whether `path` is one of the guard's inputs, by any of its names.
bool IsInput(const OutputGuard& guard, const std::string& path);

// Replaces the file `path` (a regular file, through its symbolic links, or a new one) by one
// that holds `text`: written whole to a new file in the same folder, given the old file's mode
// (a new file's where there is none), made durable first where `sync` says so, and renamed over
// it. A reader sees the old file or the new one, never a part, and a failure leaves the old file
// as it was and no new file behind; `why` then says what failed.
bool ReplaceFile(const std::string& path, const std::string& text, bool sync, std::string& why);

// Whether the regular file `path` (through its symbolic links) has other names, hard links, which
// ReplaceFile would part from it: they would keep the old text.
bool HasOtherLinks(const std::string& path);

// Writes `text` into the file `path` itself, which now holds `old`, so that every name of it sees
// the new text. First the old text is written whole to a file beside it and made durable; then the
// file is rewritten and made durable, and the copy removed. A failure on the way writes the old
// text back (`restored`); where even that fails, the copy stays, and `why` names it. A reader at
// that moment may see a part, which ReplaceFile never shows.
bool RewriteInPlace(const std::string& path, const std::string& old, const std::string& text,
                    std::string& why, bool& restored);

// Writes the whole text to `output`: "-" is standard output (whose failure the tool's end says);
// a device or a pipe is written straight; any other file is replaced by ReplaceFile. Says on
// stderr why a file could not be written ("vibdesc <command>: cannot write <output>: <why>").
bool WriteOutput(const char* command, const std::string& output, const std::string& text);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_OUTPUT_H
