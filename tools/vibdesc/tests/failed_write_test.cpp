// A write that fails is never a success: every command checks every write to standard output and
// to its files, says a failure in the tool's words with exit status 2, ends quietly when its
// reader goes away, and leaves no part of a file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_tool.h"

namespace vibdesc_test {
namespace {

namespace fs = std::filesystem;

const std::string kExample = std::string(VIBDESC_SOURCE_DIR) + "/examples/vibrators.xml";
const std::string kMistakes = std::string(VIBDESC_SOURCE_DIR) + "/examples/mistakes.xml";

struct Outcome {
    int status = -1;         // the exit status, or -1 when a signal ended vibdesc
    std::string err;         // stderr
    std::string firstBytes;  // the start of stdout, where it was a pipe
};

// Starts vibdesc in the folder `workDir` with standard input from `input`, stderr into `errPath`
// and standard output to `outFd`, with SIGPIPE at its default, as a shell gives it.
pid_t Start(const std::vector<std::string>& args, const std::string& workDir,
            const std::string& input, int outFd, const std::string& errPath,
            int closeInChild = -1) {
    std::vector<std::string> argv = {VIBDESC_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(&arg[0]);
    pointers.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        const int in = ::open(input.c_str(), O_RDONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
        if (closeInChild >= 0) ::close(closeInChild);
        if (in < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(outFd, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(workDir.c_str()) != 0) {
            ::_exit(127);
        }
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    return pid;
}

int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs vibdesc in `workDir` with standard output the file `outPath` (/dev/full, say).
Outcome RunInto(const std::vector<std::string>& args, const std::string& workDir,
                const std::string& outPath, const std::string& input = "/dev/null") {
    const TempFile err("");
    Outcome outcome;
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        ADD_FAILURE() << outPath << ": " << std::strerror(errno);
        return outcome;
    }
    const pid_t pid = Start(args, workDir, input, out, err.path());
    ::close(out);
    outcome.status = Wait(pid);
    outcome.err = ReadFile(err.path());
    return outcome;
}

// Runs vibdesc in `workDir` with standard output a pipe whose reader takes a few bytes and goes
// away, as `| head -c 64` does.
Outcome RunIntoClosedPipe(const std::vector<std::string>& args, const std::string& workDir) {
    const TempFile err("");
    Outcome outcome;
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return outcome;
    }
    const pid_t pid = Start(args, workDir, "/dev/null", ends[1], err.path(), ends[0]);
    ::close(ends[1]);
    char buffer[64];
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n > 0) outcome.firstBytes.assign(buffer, static_cast<size_t>(n));
    ::close(ends[0]);
    outcome.status = Wait(pid);
    outcome.err = ReadFile(err.path());
    return outcome;
}

std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A description file of `count` vibrators, each with a wave of `samples` samples and, where
// `faulty`, a sample rate that holds no number: megabytes of output from every command.
std::string LargeFile(int count, int samples, bool faulty = false) {
    std::string text = "<vibrators>\n";
    for (int i = 0; i < count; ++i) {
        text += "<vibrator TYPE=\"LRA_" + std::to_string(i) + "\" PLATFORM=\"p\" SAMPLE_RATE=\"" +
                (faulty ? "fast" : "48000") + "\"><AWAVE WAVE_NUM=\"1\"><Fs48><wave>";
        for (int s = 0; s < samples; ++s) {
            text += (s == 0 ? "" : ",") + std::to_string((s * 37 + i) % 200 - 100) + ".125";
        }
        text += "</wave></Fs48></AWAVE></vibrator>\n";
    }
    return text + "</vibrators>\n";
}

class FailedWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/vibdesc-writes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string dir_;
};

// Every command and every output form, onto a full device: exit status 2, the tool's words on
// stderr once, and never the verdict a write that went through would have given.
TEST_F(FailedWrite, EveryCommandOntoAFullDeviceExitsTwoAndSaysSo) {
    // The commands that write files read a copy: a fault that wrote onto their input or beside
    // it stays in the test's folder.
    const std::string example = dir_ + "/vibrators.xml";
    fs::copy_file(kExample, example);
    std::string retuned = ReadFile(example);
    retuned.replace(retuned.find("SAMPLE_RATE=\"48000\""), 19, "SAMPLE_RATE=\"16000\"");
    const std::string changed = dir_ + "/retuned.xml";
    WriteText(changed, retuned);
    const std::string unlaid = dir_ + "/unlaid.xml";
    WriteText(unlaid, "<vibrators><vibrator TYPE=\"T\"   PLATFORM=\"p\"/></vibrators>\n");
    const std::string lspInput = dir_ + "/lsp-in";
    WriteText(lspInput, Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"));

    const struct {
        std::vector<std::string> args;
        std::string who;  // the words that start the message
        std::string input = "/dev/null";
    } cases[] = {
            {{"dump", kExample}, "vibdesc dump"},
            {{"dump", "--format", "text", kExample}, "vibdesc dump"},
            {{"lint", kMistakes}, "vibdesc lint"},
            {{"lint", "--show-source", kMistakes}, "vibdesc lint"},
            {{"lint", "--format", "json", kMistakes}, "vibdesc lint"},
            {{"lint", "--format", "sarif", kMistakes}, "vibdesc lint"},
            {{"lint", "--format", "github", kMistakes}, "vibdesc lint"},
            {{"lint", "--format", "json", kExample}, "vibdesc lint"},
            {{"lint", "--explain", "xml-syntax"}, "vibdesc lint"},
            {{"lint", "--list-checks"}, "vibdesc lint"},
            {{"plot", example, "-o", "-"}, "vibdesc plot"},
            {{"plot", "--compare", example, changed, "-o", "-"}, "vibdesc plot"},
            {{"view", example, "-o", "-"}, "vibdesc view"},
            {{"view", example, changed, "-o", "-"}, "vibdesc view"},
            {{"diff", kExample, changed}, "vibdesc diff"},
            {{"diff", "--format", "json", kExample, kExample}, "vibdesc diff"},
            {{"fmt", example}, "vibdesc fmt"},
            {{"fmt", "--check", unlaid}, "vibdesc fmt"},
            {{"schema"}, "vibdesc schema"},
            {{"schema", "--relaxng"}, "vibdesc schema"},
            {{"lsp"}, "vibdesc lsp", lspInput},
            {{"version"}, "vibdesc version"},
            {{"--version"}, "vibdesc"},
            {{"--help"}, "vibdesc"},
            {{"dump", "--help"}, "vibdesc dump"},
            {{"lint", "--help"}, "vibdesc lint"},
            {{"plot", "--help"}, "vibdesc plot"},
            {{"plot", "--compare", "--help"}, "vibdesc plot"},
            {{"diff", "--help"}, "vibdesc diff"},
            {{"fmt", "--help"}, "vibdesc fmt"},
            {{"lsp", "--help"}, "vibdesc lsp"},
            {{"schema", "--help"}, "vibdesc schema"},
            {{"version", "--help"}, "vibdesc version"},
    };
    const std::string said = ": cannot write to standard output: No space left on device\n";
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        // Each case writes something where it can: onto a full device, that write fails.
        const Outcome written = RunInto(c.args, dir_, dir_ + "/out", c.input);
        ASSERT_FALSE(ReadFile(dir_ + "/out").empty()) << written.err;
        const Outcome full = RunInto(c.args, dir_, "/dev/full", c.input);
        EXPECT_EQ(full.status, 2) << full.err;
        const size_t at = full.err.find(c.who + said);
        EXPECT_NE(at, std::string::npos) << full.err;
        EXPECT_EQ(full.err.find(said, at + c.who.size() + 1), std::string::npos) << full.err;
        // lint's summary counts diagnostics that no one saw.
        EXPECT_EQ(full.err.find(" in 1 file"), std::string::npos) << full.err;
    }
}

// Every help, and so the manual page made from them, names the status of a failed write.
TEST(FailedWriteHelp, EveryHelpSaysThatAFailedWriteExitsTwo) {
    const std::vector<std::vector<std::string>> helps = {
            {"--help"},
            {"dump", "--help"},
            {"lint", "--help"},
            {"plot", "--help"},
            {"plot", "--compare", "--help"},
            {"diff", "--help"},
            {"fmt", "--help"},
            {"lsp", "--help"},
            {"schema", "--help"},
            {"view", "--help"},
            {"version", "--help"},
    };
    for (const auto& args : helps) {
        SCOPED_TRACE(args[0]);
        const ToolRun run = RunVibdesc(args);
        ASSERT_EQ(run.status, 0) << run.err;
        const size_t two = run.out.find("\n  2  ", run.out.find("Exit status:"));
        ASSERT_NE(two, std::string::npos) << run.out;
        std::string said;
        for (const char c : run.out.substr(two, run.out.find("\n\n", two) - two)) {
            if (c != ' ' && c != '\n')
                said += c;
            else if (!said.empty() && said.back() != ' ')
                said += ' ';
        }
        EXPECT_NE(said.find("could not be written"), std::string::npos) << said;
    }
}

// A standard output closed before vibdesc starts is a write that fails, as coreutils take it;
// where nothing is written, nothing is lost.
TEST_F(FailedWrite, AClosedStandardOutputIsAFailedWrite) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dump", kExample}, {"schema"}}) {
        const TempFile err("");
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int errFd = ::open(err.path().c_str(), O_WRONLY);
            if (errFd < 0 || ::dup2(errFd, 2) < 0) ::_exit(127);
            ::close(1);
            std::vector<char*> argv = {const_cast<char*>(VIBDESC_PATH)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(VIBDESC_PATH, argv.data());
            ::_exit(127);
        }
        EXPECT_EQ(Wait(pid), 2) << args[0];
        EXPECT_EQ(
                ReadFile(err.path()),
                "vibdesc " + args[0] + ": cannot write to standard output: Bad file descriptor\n");
    }
}

// A reader that goes away ends the command as `| head` ends coreutils: no signal, no message,
// and no success. The outputs are far larger than a pipe holds, so the writes meet the closed
// pipe while the command is still writing.
TEST_F(FailedWrite, AReaderThatGoesAwayEndsTheCommandQuietly) {
    const std::string large = dir_ + "/large.xml";
    WriteText(large, LargeFile(300, 400));
    const std::string faulty = dir_ + "/faulty.xml";
    WriteText(faulty, LargeFile(3000, 2, true));
    const std::vector<std::vector<std::string>> cases = {
            {"dump", "--format", "text", large},
            {"dump", large},
            {"fmt", large},
            {"lint", faulty},
            {"lint", "--format", "sarif", faulty},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const Outcome outcome = RunIntoClosedPipe(args, dir_);
        EXPECT_FALSE(outcome.firstBytes.empty());
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "");
    }
}

// A picture onto a device that is full is a failed write, in plot's words about the file. The run
// may not write into /dev: a fault that replaced the device as it replaces a file fails here, and
// the device stays.
TEST_F(FailedWrite, APictureOntoAFullDeviceExitsTwo) {
    const ToolRun full = RunVibdescUnprivileged({"plot", kExample, "-o", "/dev/full"});
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "vibdesc plot: cannot write /dev/full: No space left on device\n");
}

// An earlier picture that cannot be removed leaves the folder other than its index says: a
// failure, not a success. In a sticky folder the user "nobody" may replace its own index but not
// remove root's pictures.
TEST_F(FailedWrite, AnEarlierPictureThatCannotBeRemovedIsAFailure) {
    if (::geteuid() != 0) GTEST_SKIP() << "the pictures of another user need root to set up";
    if (!NobodyRunsTheTool()) {
        GTEST_SKIP() << "the user nobody cannot reach the build here (a folder that only root may "
                        "enter holds it)";
    }
    const std::string folder = dir_ + "/pictures/";
    const ToolRun first = RunVibdescApart({"plot", kExample, "-o", folder});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(::chown((folder + "index.html").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    WriteText(dir_ + "/other.xml", "<vibrators><v TYPE=\"OTHER\" PLATFORM=\"p\"/></vibrators>\n");

    const std::string command = "cd '" + dir_ +
                                "' && setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                VIBDESC_PATH + " plot other.xml -o pictures/ 2>err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_NE(ReadFile(dir_ + "/err.txt")
                      .find("vibdesc plot: cannot remove the earlier picture pictures/"
                            "001-LRA_MAIN.svg: Operation not permitted"),
              std::string::npos)
            << ReadFile(dir_ + "/err.txt");
}

// A small file system that fills up, mounted where the tests run as root.
class FullFileSystem : public FailedWrite {
  protected:
    void SetUp() override {
        FailedWrite::SetUp();
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
        mount_ = dir_ + "/small";
        fs::create_directory(mount_);
        if (::mount("tmpfs", mount_.c_str(), "tmpfs", 0, "size=512k") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) ::umount2(mount_.c_str(), MNT_DETACH);
        FailedWrite::TearDown();
    }
    // Fills what is left of the file system.
    void Fill() {
        std::FILE* filler = std::fopen((mount_ + "/filler").c_str(), "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
        }
        std::fclose(filler);
    }
    // The names in `folder` that start with a dot: an interrupted write's leftovers.
    static std::vector<std::string> Hidden(const std::string& folder) {
        std::vector<std::string> hidden;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.') hidden.push_back(name);
        }
        return hidden;
    }
    std::string mount_;
    bool mounted_ = false;
};

// `-o FILE` over an earlier picture, and fmt -i over its file: the earlier file stays whole, and
// nothing of the new one is left beside it.
TEST_F(FullFileSystem, AFailedWriteLeavesTheEarlierFileWhole) {
    const std::string large = dir_ + "/large.xml";
    WriteText(large, LargeFile(40, 300));
    const std::string picture = mount_ + "/out.svg";
    const ToolRun first = RunVibdescApart({"plot", kExample, "-o", picture});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string before = ReadFile(picture);
    const std::string unlaid = mount_ + "/unlaid.xml";
    const std::string unlaidText = LargeFile(40, 300);
    WriteText(unlaid, unlaidText);
    Fill();

    const ToolRun plot = RunVibdescApart({"plot", large, "-o", picture});
    EXPECT_EQ(plot.status, 2);
    EXPECT_EQ(plot.err, "vibdesc plot: cannot write " + picture + ": No space left on device\n");
    EXPECT_TRUE(ReadFile(picture) == before) << "the earlier picture changed";

    const ToolRun fmt = RunVibdescApart({"fmt", "-i", unlaid});
    EXPECT_EQ(fmt.status, 2);
    EXPECT_NE(fmt.err.find("cannot rewrite: No space left on device; left untouched"),
              std::string::npos)
            << fmt.err;
    EXPECT_TRUE(ReadFile(unlaid) == unlaidText) << "the file changed";
    EXPECT_EQ(Hidden(mount_), std::vector<std::string>{});
}

// fmt -i into a file with another link, where the copy of its old text fits but its growth does
// not: the old text is written back, both names read it, and no copy is left beside it.
TEST_F(FullFileSystem, AFailedRewriteOfALinkedFileWritesTheOldTextBack) {
    std::string unlaidText = "<vibrators>\n";
    for (int i = 0; i < 40; ++i) {
        unlaidText += "<v TYPE=\"LRA_" + std::to_string(i) + "\"><AWAVE><Fs48><w>1";
        for (int s = 1; s < 1500; ++s) unlaidText += ",1";
        unlaidText += "</w></Fs48></AWAVE></v>\n";
    }
    unlaidText += "</vibrators>\n";
    const std::string unlaid = mount_ + "/unlaid.xml";
    const std::string other = mount_ + "/other.xml";
    WriteText(unlaid, unlaidText);
    ASSERT_EQ(::link(unlaid.c_str(), other.c_str()), 0);
    const ToolRun laidOut = RunVibdescApart({"fmt", unlaid});
    ASSERT_EQ(laidOut.status, 0) << laidOut.err;
    ASSERT_GT(laidOut.out.size(), unlaidText.size() + 40000);
    // Room for the copy and half the growth.
    Fill();
    const std::string filler = mount_ + "/filler";
    const auto room = static_cast<std::uintmax_t>(unlaidText.size() +
                                                  (laidOut.out.size() - unlaidText.size()) / 2);
    fs::resize_file(filler, fs::file_size(filler) - room);

    const ToolRun fmt = RunVibdescApart({"fmt", "-i", unlaid});
    EXPECT_EQ(fmt.status, 2);
    EXPECT_EQ(fmt.err, "vibdesc fmt: " + unlaid +
                               ": cannot rewrite: No space left on device; left untouched\n");
    EXPECT_TRUE(ReadFile(unlaid) == unlaidText) << "the file changed";
    EXPECT_TRUE(ReadFile(other) == unlaidText) << "its other name changed";
    struct stat info {};
    ASSERT_EQ(::stat(unlaid.c_str(), &info), 0);
    EXPECT_EQ(info.st_nlink, 2u);
    EXPECT_EQ(Hidden(mount_), std::vector<std::string>{});
}

// `-o DIR/` that runs out of room: every picture there is whole, the earlier index stays, and
// nothing half-written is left.
TEST_F(FullFileSystem, AFolderThatRunsOutOfRoomHoldsNoPartOfAPicture) {
    const std::string large = dir_ + "/large.xml";
    WriteText(large, LargeFile(60, 300));
    const std::string folder = mount_ + "/pictures/";
    const ToolRun first = RunVibdescApart({"plot", kExample, "-o", folder});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string index = ReadFile(folder + "index.html");
    Fill();

    const ToolRun plot = RunVibdescApart({"plot", large, "-o", folder});
    EXPECT_EQ(plot.status, 2);
    EXPECT_NE(plot.err.find("No space left on device"), std::string::npos) << plot.err;
    EXPECT_TRUE(ReadFile(folder + "index.html") == index) << "the earlier index changed";
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string text = ReadFile(entry.path().string());
        if (entry.path().extension() != ".svg") continue;
        EXPECT_TRUE(text.size() > 7 && text.compare(text.size() - 7, 7, "</svg>\n") == 0)
                << entry.path() << " ends in "
                << text.substr(text.size() < 40 ? 0 : text.size() - 40);
    }
    EXPECT_EQ(Hidden(folder), std::vector<std::string>{});
}

}  // namespace
}  // namespace vibdesc_test
