#include "run_tool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vibdesc_test {
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TempFolder::TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vibdesc-folder-XXXXXX";
    if (::mkdtemp(&folder[0]) == nullptr) {
        ADD_FAILURE() << "cannot create a folder: " << std::strerror(errno);
        return;
    }
    path_ = folder;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& content) const {
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    out.close();
    EXPECT_TRUE(out) << "cannot write " << file;
    return file.string();
}

ToolRun RunVibdesc(const std::vector<std::string>& args, const std::string& workDir,
                   const std::string& input) {
    std::vector<std::string> argv = {VIBDESC_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, workDir, input);
}

namespace {

// Runs `argv` in a working folder of its own, and fails the test for anything left there.
ToolRun RunInAFolderOfItsOwn(const std::vector<std::string>& argv, const std::string& input) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vibdesc-work-XXXXXX";
    if (::mkdtemp(&folder[0]) == nullptr) {
        ADD_FAILURE() << "cannot create a working folder: " << std::strerror(errno);
        return {};
    }
    const ToolRun run = RunProgram(argv, folder, input);
    std::string left;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        left += " " + entry.path().filename().string();
    }
    EXPECT_EQ(left, "") << "the run wrote into its working folder";
    std::filesystem::remove_all(folder, error);
    return run;
}

}  // namespace

ToolRun RunVibdescApart(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv = {VIBDESC_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunInAFolderOfItsOwn(argv, input);
}

namespace {

// Reading anything as root did keeps a build in root's home, or behind a folder of mode 700,
// within reach; only the power to write where root may is gone.
const std::vector<std::string> kAsNobody = {"/usr/bin/setpriv",
                                            "--reuid=65534",
                                            "--regid=65534",
                                            "--clear-groups",
                                            "--inh-caps=+dac_read_search",
                                            "--ambient-caps=+dac_read_search",
                                            "--"};

// Whether `prefix`, put before the tool, reads the bundled example here: not every system lets
// the unprivileged user keep the power to read (a fresh machine's chroot did not).
bool Reaches(const std::vector<std::string>& prefix) {
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), {VIBDESC_PATH, "dump", "--log-level", "none",
                             VIBDESC_SOURCE_DIR "/examples/vibrators.xml"});
    return RunProgram(argv).status == 0;
}

}  // namespace

bool NobodyRunsTheTool() {
    static const bool runs = ::geteuid() == 0 && Reaches({"/usr/bin/setpriv", "--reuid=65534",
                                                          "--regid=65534", "--clear-groups", "--"});
    return runs;
}

ToolRun RunVibdescUnprivileged(const std::vector<std::string>& args, const std::string& input) {
    static const bool asNobody = ::geteuid() == 0 && Reaches(kAsNobody);
    // Where nobody cannot reach the build, the run is root's, in a folder of its own: the test
    // still holds, with less of a net under a faulty output.
    std::vector<std::string> argv = asNobody ? kAsNobody : std::vector<std::string>();
    argv.push_back(VIBDESC_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return RunInAFolderOfItsOwn(argv, input);
}

ToolRun RunProgram(std::vector<std::string> argv, const std::string& workDir,
                   const std::string& input) {
    ToolRun run;
    const TempFile out("");
    const TempFile err("");
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    const std::string dir = workDir.empty() ? VIBDESC_SOURCE_DIR : workDir;

    const pid_t pid = fork();
    if (pid < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return run;
    }
    if (pid == 0) {
        // Only async-signal-safe calls until exec.
        const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int outFd = ::open(out.path().c_str(), O_WRONLY);
        const int errFd = ::open(err.path().c_str(), O_WRONLY);
        if (in < 0 || outFd < 0 || errFd < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 ||
            ::dup2(errFd, 2) < 0 || ::chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        ::execv(pointers[0], pointers.data());
        _exit(127);
    }
    int wstatus = 0;
    struct rusage usage {};
    while (::wait4(pid, &wstatus, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakKiB = usage.ru_maxrss;
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    run.out = ReadFile(out.path());
    run.err = ReadFile(err.path());
    return run;
}

}  // namespace vibdesc_test
