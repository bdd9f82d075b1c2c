// What a long-lived host process meets: paths that name no regular file, a FIFO without a
// writer, signals and failing reads, exhausted descriptors, huge files and files rewritten while
// they are read. Every such read ends at once with its status, and names its cause.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/fixture.h"
#include "support/records.h"

namespace kel_test {
namespace {

// What read() does to the file of one inode while it is armed; single-threaded except for the
// flag.
struct ReadInjection {
    std::atomic<bool> armed{false};
    dev_t device = 0;
    ino_t inode = 0;
    int interruptions = 0;  // EINTR, one before each real read, this many in all
    int error = 0;          // an errno that every read fails with; 0: none
    int reads = 0;          // real reads of the file
    void (*afterRead)() = nullptr;
};
ReadInjection gRead;

bool IsInjectedFile(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 && status.st_dev == gRead.device && status.st_ino == gRead.inode;
}

// Arms the injection for the file at `path` while it lives.
class InjectReads {
  public:
    explicit InjectReads(const std::string& path) {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        gRead.device = status.st_dev;
        gRead.inode = status.st_ino;
        gRead.interruptions = 0;
        gRead.error = 0;
        gRead.reads = 0;
        gRead.afterRead = nullptr;
        gRead.armed = true;
    }
    ~InjectReads() { gRead.armed = false; }
    InjectReads(const InjectReads&) = delete;
    InjectReads& operator=(const InjectReads&) = delete;
};

}  // namespace
}  // namespace kel_test

// The library's and libxml2's reads come here first.
extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t size) {
    using Read = ssize_t (*)(int, void*, size_t);
    static const Read next = [] {
        void* symbol = dlsym(RTLD_NEXT, "read");
        Read function = nullptr;
        std::memcpy(&function, &symbol, sizeof function);
        return function;
    }();
    using kel_test::gRead;
    if (!gRead.armed || !kel_test::IsInjectedFile(fd)) return next(fd, buffer, size);
    if (gRead.interruptions > 0 && gRead.interruptions-- % 2 == 0) {
        errno = EINTR;
        return -1;
    }
    if (gRead.error != 0) {
        errno = gRead.error;
        return -1;
    }
    ++gRead.reads;
    const ssize_t got = next(fd, buffer, size);
    if (gRead.afterRead != nullptr) gRead.afterRead();
    return got;
}

namespace kel_test {
namespace {

std::string TempDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vibdesc-host-XXXXXX";
    const char* made = mkdtemp(&pattern[0]);
    EXPECT_NE(made, nullptr);
    return pattern;
}

std::vector<LogLine> ProgressAndNoDocument(const std::string& path, const std::string& cause) {
    return {Error("ParseSingleVibratorDesc parse:" + path),
            Error("ParseSingleVibratorDesc xml file open failed!"),
            Error("ParseSingleVibratorDesc cannot read " + path + ": " + cause)};
}

const char kVibrators[] = R"(<vibrators><v TYPE="a" PLATFORM="p"><LRA><F0>170</F0></LRA></v>
<v TYPE="b" PLATFORM="q"/></vibrators>)";

// A FIFO in a directory of its own. A watchdog comes as a writer (and goes at once) when a read
// has waited `seconds`, so that a reader stuck for a writer does not hang the test.
class Fifo {
  public:
    explicit Fifo(double seconds) : directory_(TempDirectory()), path_(directory_ + "/fifo") {
        EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
        watchdog_ = std::thread([this, seconds] {
            const auto until =
                    std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (!done_ && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (done_) return;
            fired_ = true;
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) close(fd);
        });
    }
    ~Fifo() {
        done_ = true;
        watchdog_.join();
        unlink(path_.c_str());
        rmdir(directory_.c_str());
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;

    const std::string& path() const { return path_; }
    // Whether a read had to be freed by the watchdog.
    bool fired() const { return fired_; }
    void Done() { done_ = true; }

  private:
    std::string directory_;
    std::string path_;
    std::thread watchdog_;
    std::atomic<bool> done_{false};
    std::atomic<bool> fired_{false};
};

TEST(HostProcess, AFifoWithoutAWriterReadsAsEmptyAtOnce) {
    Fifo fifo(10 * Slowdown());
    const ParseResult result = ParseFile(fifo.path());
    fifo.Done();
    EXPECT_FALSE(fifo.fired()) << "the read waited for a writer";
    EXPECT_EQ(result.status, -2);
    EXPECT_EQ(result.lines, ProgressAndNoDocument(fifo.path(), "not a regular file"));
}

// A writer of a FIFO that is there before the library opens it (a reader that comes first reads
// an empty FIFO): this program holds the FIFO open for reading, never reads, so that the writer's
// open does not wait, and the writer starts only then.
class FifoWriter {
  public:
    FifoWriter(const std::string& path, void (*write)(int fd, const std::atomic<bool>& done))
        : held_(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        EXPECT_GE(held_, 0);
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        thread_ = std::thread([this, fd, write] {
            write(fd, done_);
            close(fd);
        });
    }
    ~FifoWriter() {
        done_ = true;
        thread_.join();
        close(held_);
    }
    FifoWriter(const FifoWriter&) = delete;
    FifoWriter& operator=(const FifoWriter&) = delete;

  private:
    int held_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Writes `size` bytes at `data` to a non-blocking FIFO; false once `done` is set first.
bool WriteAll(int fd, const char* data, size_t size, const std::atomic<bool>& done) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
        } else if (done || (n < 0 && errno != EAGAIN)) {
            return false;
        } else {
            pollfd writable{fd, POLLOUT, 0};
            (void)poll(&writable, 1, 10);
        }
    }
    return true;
}

// As standard input comes to the tool (`vibdesc dump -` passes its path).
TEST(HostProcess, AFifoWithAWriterReadsAsTheWrittenFile) {
    Fifo fifo(30 * Slowdown());
    ParseResult result;
    {
        const FifoWriter writer(fifo.path(), [](int fd, const std::atomic<bool>& done) {
            // In two parts, so that the reader waits for the second.
            const size_t half = sizeof kVibrators / 2;
            if (!WriteAll(fd, kVibrators, half, done)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            WriteAll(fd, kVibrators + half, sizeof kVibrators - 1 - half, done);
        });
        result = ParseFile(fifo.path());
    }
    fifo.Done();
    const ParseResult serial = ParseXml(kVibrators);
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameRecord(result.descs[i], serial.descs[i]));
}

// A FIFO (or any file that is not regular) has no size to refuse it by: it is read up to the bound
// of a description file and no further, though what comes would parse.
TEST(HostProcess, AFifoIsReadNoFurtherThanTheBound) {
    if (Slowdown() > 1) GTEST_SKIP() << "256 MiB through the parser take too long in this build";
    Fifo fifo(120);
    ParseResult result;
    {
        const FifoWriter writer(fifo.path(), [](int fd, const std::atomic<bool>& done) {
            std::string chunk = "<v TYPE=\"a\"/>";
            chunk.resize(size_t{1} << 16, ' ');
            if (!WriteAll(fd, "<vibrators>", 11, done)) return;
            for (uint64_t written = 0; written <= (uint64_t{256} << 20); written += chunk.size()) {
                if (!WriteAll(fd, chunk.data(), chunk.size(), done)) return;
            }
            WriteAll(fd, "</vibrators>", 12, done);
        });
        result = ParseFile(fifo.path());
    }
    fifo.Done();
    EXPECT_EQ(result.status, -2);
    EXPECT_TRUE(result.descs.empty());
    const std::vector<LogLine> lines(result.lines.end() - std::min<size_t>(result.lines.size(), 2),
                                     result.lines.end());
    EXPECT_EQ(lines, (std::vector<LogLine>{Error("ParseSingleVibratorDesc xml file open failed!"),
                                           Error("ParseSingleVibratorDesc cannot read " +
                                                 fifo.path() + ": larger than 268435456 bytes")}));
}

// Each path exists, and none can be read as a description file: -2, the loader's line, and one
// that names the path and why.
TEST(HostProcess, AFileThatCannotBeReadNamesItsCause) {
    const std::string directory = TempDirectory();
    const std::string socketPath = directory + "/socket";
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    struct Case {
        std::string path;
        std::string cause;
    };
    const Case cases[] = {
            {socketPath, std::strerror(ENXIO)},
            {directory, "not a regular file"},
            {"/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ParseResult result = ParseFile(c.path);
        EXPECT_EQ(result.status, -2);
        EXPECT_TRUE(result.descs.empty());
        EXPECT_EQ(result.lines, ProgressAndNoDocument(c.path, c.cause));
    }
    close(listener);
    unlink(socketPath.c_str());
    rmdir(directory.c_str());
}

TEST(HostProcess, ExhaustedDescriptorsAreNamed) {
    const TempFile file(kVibrators);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Every descriptor below the lowest free one is taken: a limit there leaves none.
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit tight = limit;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const ParseResult result = ParseFile(file.path());
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(result.status, -2);
    EXPECT_EQ(result.lines, ProgressAndNoDocument(file.path(), std::strerror(EMFILE)));
    // Once descriptors are there again, the file reads.
    EXPECT_EQ(ParseFile(file.path()).descs.size(), 2u);
}

// A signal without SA_RESTART interrupts a read; the read is made again.
TEST(HostProcess, AnInterruptedReadIsMadeAgain) {
    const TempFile file(kVibrators);
    const ParseResult serial = ParseFile(file.path());
    ParseResult result;
    {
        const InjectReads inject(file.path());
        gRead.interruptions = 6;
        result = ParseFile(file.path());
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.lines, serial.lines);
    ASSERT_EQ(result.descs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameRecord(result.descs[i], serial.descs[i]));
}

TEST(HostProcess, AFailingReadIsNamed) {
    const TempFile file(kVibrators);
    ParseResult result;
    {
        const InjectReads inject(file.path());
        gRead.error = EIO;
        result = ParseFile(file.path());
    }
    EXPECT_EQ(result.status, -2);
    EXPECT_TRUE(result.descs.empty());
    EXPECT_EQ(result.lines, ProgressAndNoDocument(file.path(), std::strerror(EIO)));
}

// Refused from its size, before a byte of it is read.
TEST(HostProcess, AFileLargerThanAnyDescriptionIsRefusedAtOnce) {
    const TempFile file("");
    {
        const int fd = open(file.path().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (off_t{256} << 20) + 1), 0);  // sparse: no disk is used
        close(fd);
    }
    ParseResult result;
    {
        const InjectReads inject(file.path());
        result = ParseFile(file.path());
        EXPECT_EQ(gRead.reads, 0);
    }
    EXPECT_EQ(result.status, -2);
    EXPECT_EQ(result.lines, ProgressAndNoDocument(file.path(), "larger than 268435456 bytes"));
}

// Vibrators of one type, padded so that the file takes several reads.
std::string ManyOf(const std::string& type) {
    std::string xml = "<vibrators>";
    for (int i = 0; i < 200; ++i) {
        xml += "<v TYPE=\"" + type + "\" PLATFORM=\"p\"><LRA><F0>" + std::to_string(i) +
               "</F0></LRA></v>\n";
    }
    return xml + "</vibrators>";
}

std::string gRewritten;    // the file that the injection rewrites
std::string gNextContent;  // what it writes
int gRewritesLeft = 0;

void Rewrite() {
    if (gRewritesLeft == 0) return;
    --gRewritesLeft;
    // In place: the same file, truncated and written anew, as an editor that saves in place does.
    const int fd = open(gRewritten.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, gNextContent.data(), gNextContent.size()),
              static_cast<ssize_t>(gNextContent.size()));
    close(fd);
    gNextContent =
            gNextContent.find("\"old\"") != std::string::npos ? ManyOf("new") : ManyOf("old");
}

std::vector<std::string> TypesOf(const std::vector<KelVibratorDesc>& descs) {
    std::vector<std::string> types;
    for (const KelVibratorDesc& desc : descs) types.push_back(desc.mType);
    return types;
}

// Rewritten once while it is read: read once more, and only the new records come.
TEST(HostProcess, AFileRewrittenWhileItIsReadIsReadAgain) {
    const TempFile file(ManyOf("old") + "<!-- and some more -->");
    gRewritten = file.path();
    gNextContent = ManyOf("new");
    gRewritesLeft = 1;
    ParseResult result;
    {
        const InjectReads inject(file.path());
        gRead.afterRead = Rewrite;
        result = ParseFile(file.path());
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(TypesOf(result.descs), std::vector<std::string>(200, "new"));
}

// Rewritten under every read: refused after the second reading, with no record.
TEST(HostProcess, AFileThatKeepsChangingIsRefused) {
    const TempFile file(ManyOf("old"));
    gRewritten = file.path();
    gNextContent = ManyOf("new") + " ";
    gRewritesLeft = 1000;
    ParseResult result;
    {
        const InjectReads inject(file.path());
        gRead.afterRead = Rewrite;
        result = ParseFile(file.path());
    }
    EXPECT_EQ(result.status, -2);
    EXPECT_TRUE(result.descs.empty());
    EXPECT_EQ(result.lines, ProgressAndNoDocument(file.path(), "changed while it was read"));
}

}  // namespace
}  // namespace kel_test
