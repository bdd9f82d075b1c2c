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
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "reader/description_file.h"
#include "support/fixture.h"
#include "support/next_definition.h"
#include "support/records.h"

namespace kel_test {
namespace {

// What the library's calls do to one file while they are armed: access() and open() by its path,
// fstat() and read() by its inode; single-threaded except for the flag.
struct ReadInjection {
    std::atomic<bool> armed{false};
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    int accessError = 0;        // an errno that access fails with; 0: none
    int openInterruptions = 0;  // EINTR, before the real open, this many in all
    int openError = 0;          // an errno that open fails with once interrupted no more; 0: none
    int statsBeforeError = 0;   // fstats that succeed before every later one fails with statError
    int statError = 0;          // 0: none
    int interruptions = 0;      // EINTR, one before each real read, this many in all
    int error = 0;              // an errno that every read fails with; 0: none
    int reads = 0;              // real reads of the file
    void (*afterRead)(off_t from) = nullptr;  // `from`: the offset the read began at
};
ReadInjection gRead;

int NextFstat(int fd, struct stat* status) {
    static const auto next = NextDefinition<int (*)(int, struct stat*)>("fstat");
    return next(fd, status);
}

bool IsInjectedFile(int fd) {
    struct stat status {};
    return NextFstat(fd, &status) == 0 && status.st_dev == gRead.device &&
           status.st_ino == gRead.inode;
}

bool IsInjectedPath(const char* path) {
    return gRead.armed && path != nullptr && gRead.path == path;
}

// Arms the injection for the file at `path` while it lives.
class InjectReads {
  public:
    explicit InjectReads(const std::string& path) {
        struct stat status {};
        EXPECT_EQ(stat(path.c_str(), &status), 0);
        gRead.path = path;
        gRead.device = status.st_dev;
        gRead.inode = status.st_ino;
        gRead.accessError = 0;
        gRead.openInterruptions = 0;
        gRead.openError = 0;
        gRead.statsBeforeError = 0;
        gRead.statError = 0;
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

// The library's and libxml2's calls come here first.
extern "C" __attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t size) {
    static const auto next = kel_test::NextDefinition<ssize_t (*)(int, void*, size_t)>("read");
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
    const off_t from = lseek(fd, 0, SEEK_CUR);
    const ssize_t got = next(fd, buffer, size);
    if (gRead.afterRead != nullptr) gRead.afterRead(from);
    return got;
}

extern "C" __attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    static const auto next = kel_test::NextDefinition<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    using kel_test::gRead;
    if (kel_test::IsInjectedPath(path)) {
        if (gRead.openInterruptions > 0) {
            --gRead.openInterruptions;
            errno = EINTR;
            return -1;
        }
        if (gRead.openError != 0) {
            errno = gRead.openError;
            return -1;
        }
    }
    return next(path, flags, mode);
}

extern "C" __attribute__((visibility("default"))) int access(const char* path, int mode) noexcept(
        noexcept(::access("", 0))) {
    static const auto next = kel_test::NextDefinition<int (*)(const char*, int)>("access");
    if (kel_test::IsInjectedPath(path) && kel_test::gRead.accessError != 0) {
        errno = kel_test::gRead.accessError;
        return -1;
    }
    return next(path, mode);
}

extern "C" __attribute__((visibility("default"))) int fstat(int fd, struct stat* status) noexcept(
        noexcept(::fstat(0, std::declval<struct stat*>()))) {
    using kel_test::gRead;
    if (gRead.armed && gRead.statError != 0 && kel_test::IsInjectedFile(fd) &&
        gRead.statsBeforeError-- <= 0) {
        errno = gRead.statError;
        return -1;
    }
    return kel_test::NextFstat(fd, status);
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

// A signal without SA_RESTART interrupts an open or a read; either is made again.
TEST(HostProcess, AnInterruptedOpenOrReadIsMadeAgain) {
    const TempFile file(kVibrators);
    const ParseResult serial = ParseFile(file.path());
    struct Case {
        const char* call;
        int ReadInjection::*interruptions;
        int count;
    };
    const Case cases[] = {
            {"open", &ReadInjection::openInterruptions, 3},
            {"read", &ReadInjection::interruptions, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        ParseResult result;
        {
            const InjectReads inject(file.path());
            gRead.*c.interruptions = c.count;
            result = ParseFile(file.path());
        }
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.lines, serial.lines);
        ASSERT_EQ(result.descs.size(), 2u);
        for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(SameRecord(result.descs[i], serial.descs[i]));
    }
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

std::vector<std::string> TypesOf(const std::vector<KelVibratorDesc>& descs) {
    std::vector<std::string> types;
    for (const KelVibratorDesc& desc : descs) types.push_back(desc.mType);
    return types;
}

constexpr off_t kBound = off_t{256} << 20;

// Sets the file at `path` to `size` bytes, all of them a hole (sparse: no disk is used), which
// reads as NUL bytes.
void MakeHole(const std::string& path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ftruncate(fd, 0), 0);
    EXPECT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

std::string gGrown;  // the file that GrowAtTheFirstRead makes a hole of gGrownSize bytes
off_t gGrownSize = 0;
bool gHasGrown = false;

void GrowAtTheFirstRead(off_t /*from*/) {
    if (gHasGrown) return;
    gHasGrown = true;
    MakeHole(gGrown, gGrownSize);
}

// The bound is inclusive, when the file is opened and when it is read again after a change. Past
// it, a file is refused from its size, before a byte of it is read. A file of NUL bytes gives no
// document (-2) and names no cause.
TEST(HostProcess, AFileLargerThanAnyDescriptionIsRefusedAtOnce) {
    struct Case {
        const char* name;
        bool grownWhileRead;  // a description at first, the hole from its first read on
        off_t size;
        bool refused;
    };
    const Case cases[] = {
            {"of the bound", false, kBound, false},
            {"past the bound", false, kBound + 1, true},
            {"grown to the bound while it is read", true, kBound, false},
            {"grown past the bound while it is read", true, kBound + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(kVibrators);
        if (!c.grownWhileRead) MakeHole(file.path(), c.size);
        gGrown = file.path();
        gGrownSize = c.size;
        gHasGrown = false;
        ParseResult result;
        {
            const InjectReads inject(file.path());
            if (c.grownWhileRead) gRead.afterRead = GrowAtTheFirstRead;
            result = ParseFile(file.path());
            if (!c.grownWhileRead) {
                EXPECT_EQ(gRead.reads == 0, c.refused);
            }
        }
        EXPECT_EQ(gHasGrown, c.grownWhileRead);
        EXPECT_EQ(result.status, -2);
        EXPECT_TRUE(result.descs.empty());
        std::vector<LogLine> lines =
                ProgressAndNoDocument(file.path(), "larger than 268435456 bytes");
        if (!c.refused) lines.pop_back();
        EXPECT_EQ(result.lines, lines);
    }
}

// A description of exactly the bound is read to its end (a few seconds under valgrind). Its bytes
// are written, not a hole: NUL bytes are in no XML document. The padding is blanks with an empty
// comment every 64 KiB: libxml2 refuses a run of blanks longer than it looks ahead (10,000,000
// bytes), and one large comment would be as large a node.
TEST(HostProcess, ADescriptionOfExactlyTheBoundIsRead) {
    const std::string head = "<vibrators><v TYPE=\"a\" PLATFORM=\"p\"/></vibrators>\n";
    const TempFile file(head);
    {
        std::string chunk(size_t{1} << 16, ' ');
        chunk.replace(chunk.size() - 8, 7, "<!---->");
        std::string block;
        while (block.size() < (size_t{1} << 20)) block += chunk;
        const int fd = open(file.path().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        off_t size = static_cast<off_t>(head.size());
        while (size < kBound) {
            const size_t part = static_cast<size_t>(
                    std::min<off_t>(kBound - size, static_cast<off_t>(block.size())));
            // The last part ends in blanks, whatever it cuts.
            if (part < block.size()) std::fill(block.begin(), block.end(), ' ');
            ASSERT_EQ(write(fd, block.data(), part), static_cast<ssize_t>(part));
            size += static_cast<off_t>(part);
        }
        close(fd);
    }
    struct stat status {};
    ASSERT_EQ(stat(file.path().c_str(), &status), 0);
    ASSERT_EQ(status.st_size, kBound);
    const ParseResult result = ParseFile(file.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(TypesOf(result.descs), std::vector<std::string>{"a"});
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
bool gRewriteOncePerReading = false;  // after the first read of each reading; else after every read

void Rewrite(off_t from) {
    if (gRewritesLeft == 0 || (gRewriteOncePerReading && from != 0)) return;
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

// Rewritten once while it is read: read once more, and only the new records come.
TEST(HostProcess, AFileRewrittenWhileItIsReadIsReadAgain) {
    const TempFile file(ManyOf("old") + "<!-- and some more -->");
    gRewritten = file.path();
    gNextContent = ManyOf("new");
    gRewritesLeft = 1;
    gRewriteOncePerReading = false;
    ParseResult result;
    {
        const InjectReads inject(file.path());
        gRead.afterRead = Rewrite;
        result = ParseFile(file.path());
    }
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(TypesOf(result.descs), std::vector<std::string>(200, "new"));
}

// Changed during the second reading as during the first: refused, with no record, though a third
// reading would be clean.
TEST(HostProcess, AFileThatKeepsChangingIsRefused) {
    struct Case {
        const char* name;
        int rewrites;
        bool oncePerReading;
    };
    const Case cases[] = {
            {"rewritten under every read", 1000, false},
            {"rewritten once in each of two readings", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(ManyOf("old"));
        gRewritten = file.path();
        // Each rewrite changes the size too, so that a clock too coarse to tell them apart cannot
        // hide one.
        gNextContent = ManyOf("new") + " ";
        gRewritesLeft = c.rewrites;
        gRewriteOncePerReading = c.oncePerReading;
        ParseResult result;
        {
            const InjectReads inject(file.path());
            gRead.afterRead = Rewrite;
            result = ParseFile(file.path());
        }
        if (c.oncePerReading) {
            EXPECT_EQ(gRewritesLeft, 0) << "a reading was not rewritten";
        }
        EXPECT_EQ(result.status, -2);
        EXPECT_TRUE(result.descs.empty());
        EXPECT_EQ(result.lines, ProgressAndNoDocument(file.path(), "changed while it was read"));
    }
}

// The kernel out of memory, whichever call says so, is running out of memory as in the library or
// libxml2: -12 and its one line, not a file that cannot be read or a path that names none.
TEST(HostProcess, TheKernelOutOfMemoryGivesMinusTwelve) {
    const TempFile file(kVibrators);
    struct Case {
        const char* call;
        void (*arm)();
        bool progress;  // whether the progress line comes first
    };
    const Case cases[] = {
            {"access", [] { gRead.accessError = ENOMEM; }, false},
            {"open", [] { gRead.openError = ENOMEM; }, true},
            {"fstat after the open", [] { gRead.statError = ENOMEM; }, true},
            {"read", [] { gRead.error = ENOMEM; }, true},
            {"fstat after the reading",
             [] {
                 gRead.statError = ENOMEM;
                 gRead.statsBeforeError = 1;
             },
             true},
            {"fstat before the second reading",
             [] {
                 gRead.statError = ENOMEM;
                 gRead.statsBeforeError = 2;  // the open's, and the one that sees the change
                 gRewritten = gRead.path;
                 gNextContent = ManyOf("new");
                 gRewritesLeft = 1;
                 gRewriteOncePerReading = false;
                 gRead.afterRead = Rewrite;
             },
             true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::vector<KelVibratorDesc> descs(1);
        TakeLogLines();
        int32_t status = 0;
        {
            const InjectReads inject(file.path());
            c.arm();
            status = ParseSingleVibratorDesc(descs, file.path().c_str());
        }
        EXPECT_EQ(status, -12);
        EXPECT_EQ(descs.size(), 1u);
        std::vector<LogLine> lines;
        if (c.progress) lines.push_back(Error("ParseSingleVibratorDesc parse:" + file.path()));
        lines.push_back(Error("ParseSingleVibratorDesc out of memory:" + file.path()));
        EXPECT_EQ(TakeLogLines(), lines);
    }
}

// Whether a file changed is told by its size as well as by its times: where the file system's
// clock is coarse, as on many device kernels, a rewrite within one tick keeps both times. (This
// machine's kernel gives a file changed after an fstat a finer time, so the test compares states.)
TEST(HostProcess, AChangeIsToldByTheSizeOrEitherTime) {
    struct stat opened {};
    opened.st_size = 1000;
    opened.st_mtim = {100, 500};
    opened.st_ctim = {100, 500};
    opened.st_atim = {100, 500};
    struct Case {
        const char* name;
        void (*change)(struct stat&);
        bool same;
    };
    const Case cases[] = {
            {"nothing", [](struct stat&) {}, true},
            {"the access time: a read", [](struct stat& s) { s.st_atim.tv_nsec = 900; }, true},
            {"the size alone", [](struct stat& s) { s.st_size = 999; }, false},
            {"the modification time's seconds", [](struct stat& s) { s.st_mtim.tv_sec = 101; },
             false},
            {"the modification time's nanoseconds", [](struct stat& s) { s.st_mtim.tv_nsec = 501; },
             false},
            {"the change time's seconds", [](struct stat& s) { s.st_ctim.tv_sec = 101; }, false},
            {"the change time's nanoseconds", [](struct stat& s) { s.st_ctim.tv_nsec = 501; },
             false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat now = opened;
        c.change(now);
        EXPECT_EQ(kel::SameFileState(opened, now), c.same);
    }
}

}  // namespace
}  // namespace kel_test
