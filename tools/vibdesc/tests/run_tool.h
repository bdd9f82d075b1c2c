// Runs the built vibdesc in a child process, as a user would from a shell.
#ifndef VIBDESC_TESTS_RUN_TOOL_H
#define VIBDESC_TESTS_RUN_TOOL_H

#include <string>
#include <string_view>
#include <vector>

#include "support/temp_file.h"

namespace vibdesc_test {

struct ToolRun {
    int status = -1;  // the exit status, or -1 when the tool did not exit normally
    std::string out;
    std::string err;
    long peakKiB = 0;  // the child's peak resident memory
};

// Runs `vibdesc args...` in `workDir` (the source tree when empty: for the commands that write no
// file), with stdin from `input` (a file's path), or closed when it is empty.
ToolRun RunVibdesc(const std::vector<std::string>& args, const std::string& workDir = "",
                   const std::string& input = "");

// Runs `vibdesc args...` in a working folder made for the run, which it must leave empty, for a
// command that writes files (plot, fmt): a fault that wrote into the working folder then reaches
// no folder but the test's own, and fails the test. Names in `args` are absolute: a relative
// one names nothing there.
ToolRun RunVibdescApart(const std::vector<std::string>& args, const std::string& input = "");

// The same as a user who may write only where anyone may (nobody, who may still read every file,
// when the tests run as root): for a run that names a file in a system folder (/dev/stdin,
// /dev/full), beside which a faulty output would otherwise land.
// Where that user cannot reach the build and the source tree (they lie in a folder that only
// root may enter, and the system does not let it keep the power to read), the run is root's.
ToolRun RunVibdescUnprivileged(const std::vector<std::string>& args, const std::string& input = "");

// Whether the tests run as root and nobody, with no power of root's, can run the tool on the
// bundled example: not where the tree lies in root's home.
bool NobodyRunsTheTool();

// The same for a program of the tests' own choosing: `argv[0]` is its path.
ToolRun RunProgram(std::vector<std::string> argv, const std::string& workDir = "",
                   const std::string& input = "");

using kel_test::TempFile;

std::string ReadFile(const std::string& path);

// A folder of the test's own, removed with all that is in it: for files that are found by their
// place (a vibdesc.toml and the files below it), which must reach no other test.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

    // Writes `content` to `name` within the folder, making the folders on its way; its path.
    std::string Write(const std::string& name, const std::string& content) const;

  private:
    std::string path_;
};

}  // namespace vibdesc_test

#endif  // VIBDESC_TESTS_RUN_TOOL_H
