#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlmemory.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/memory.h"
#include "support/fixture.h"
#include "support/next_definition.h"

// The allocator's purge request, counted on its way to the C library; with a sanitizer's
// allocator the library asks for none.
#if !defined(KEL_PLATFORM_SANITIZER_ALLOCATOR) && (defined(M_PURGE) || defined(__GLIBC__))
#define KEL_TEST_COUNTS_PURGES 1
#endif

#if defined(KEL_TEST_COUNTS_PURGES)
namespace kel_test {
namespace {

std::atomic<int> gPurges{0};

// The blocks that libxml2 allocated while they are counted and has not freed yet.
bool gCountingBlocks = false;
std::unordered_set<void*>& LibxmlBlocks() {
    static std::unordered_set<void*> blocks;
    return blocks;
}
size_t gMostBlocksAtAPurge = 0;

void NotePurge() {
    ++gPurges;
    if (gCountingBlocks && LibxmlBlocks().size() > gMostBlocksAtAPurge) {
        gMostBlocksAtAPurge = LibxmlBlocks().size();
    }
}

void* CountedMalloc(size_t size) {
    void* block = std::malloc(size);
    if (block != nullptr) LibxmlBlocks().insert(block);
    return block;
}

// A block from before the counting began stays uncounted.
void* CountedRealloc(void* block, size_t size) {
    void* moved = std::realloc(block, size);
    if (moved != nullptr && (block == nullptr || LibxmlBlocks().erase(block) != 0)) {
        LibxmlBlocks().insert(moved);
    }
    return moved;
}

void CountedFree(void* block) {
    LibxmlBlocks().erase(block);
    std::free(block);
}

char* CountedStrdup(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(CountedMalloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

// Counts the blocks libxml2 allocates from construction to destruction.
class CountLibxmlBlocks {
  public:
    CountLibxmlBlocks() {
        xmlMemGet(&free_, &malloc_, &realloc_, &strdup_);
        xmlMemSetup(CountedFree, CountedMalloc, CountedRealloc, CountedStrdup);
        gCountingBlocks = true;
    }
    ~CountLibxmlBlocks() {
        gCountingBlocks = false;
        xmlMemSetup(free_, malloc_, realloc_, strdup_);
        LibxmlBlocks().clear();
    }
    CountLibxmlBlocks(const CountLibxmlBlocks&) = delete;
    CountLibxmlBlocks& operator=(const CountLibxmlBlocks&) = delete;

  private:
    xmlFreeFunc free_ = nullptr;
    xmlMallocFunc malloc_ = nullptr;
    xmlReallocFunc realloc_ = nullptr;
    xmlStrdupFunc strdup_ = nullptr;
};

}  // namespace
}  // namespace kel_test

#if defined(M_PURGE)
extern "C" __attribute__((visibility("default"))) int mallopt(int param, int value) noexcept(
        noexcept(::mallopt(0, 0))) {
    static const auto next = kel_test::NextDefinition<int (*)(int, int)>("mallopt");
    if (param == M_PURGE) kel_test::NotePurge();
    return next(param, value);
}
#else
extern "C" __attribute__((visibility("default"))) int malloc_trim(size_t pad) noexcept(
        noexcept(::malloc_trim(0))) {
    static const auto next = kel_test::NextDefinition<int (*)(size_t)>("malloc_trim");
    kel_test::NotePurge();
    return next(pad);
}
#endif
#endif  // KEL_TEST_COUNTS_PURGES

namespace kel_test {
namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// Sets libxml2's blank-text default and returns what it was.
int SetKeepBlanks(int value) {
    return xmlKeepBlanksDefault(value);
}
#pragma GCC diagnostic pop

std::string Parse(const std::string& path) {
    return "ParseSingleVibratorDesc parse:" + path;
}

TEST(Loader, MissingPathIsRejectedBeforeTheParser) {
    std::vector<KelVibratorDesc> descs(1);
    descs[0].mType = "kept";
    SetKeepBlanks(1);
    TakeLogLines();
    EXPECT_EQ(ParseSingleVibratorDesc(descs, "/nonexistent/vibrator.xml"), -14);
    EXPECT_EQ(TakeLogLines(),
              (std::vector<LogLine>{
                      Error("ParseSingleVibratorDesc path:/nonexistent/vibrator.xml,is invalid")}));
    ASSERT_EQ(descs.size(), 1u);
    EXPECT_EQ(descs[0].mType, "kept");
    EXPECT_EQ(SetKeepBlanks(1), 1) << "the blank-text default must be left alone";
}

TEST(Loader, ParsingSwitchesOffTheBlankTextDefaultForGood) {
    SetKeepBlanks(1);
    ParseXml(Root(R"(<v TYPE="a" PLATFORM="p"/>)"));
    EXPECT_EQ(SetKeepBlanks(1), 0);
}

// Files the XML parser yields no document for: status -2, the progress line and the failure.
TEST(Loader, UnparseableFilesGiveMinusTwo) {
    const std::string cases[] = {
            "",                                       // empty file
            "<vibrators><v TYPE=\"a\"></vibrators>",  // not well-formed
            "not xml at all",
            std::string("\x00\x01\xff\xfe<\x00>", 7),         // binary garbage with NUL bytes
            "<vibrators><v TYPE=\"\xff\xfe\"/></vibrators>",  // invalid UTF-8
    };
    for (const std::string& xml : cases) {
        const TempFile file(xml);
        const ParseResult result = ParseFile(file.path());
        EXPECT_EQ(result.status, -2) << xml;
        EXPECT_TRUE(result.descs.empty());
        EXPECT_EQ(result.lines,
                  (std::vector<LogLine>{Error(Parse(file.path())),
                                        Error("ParseSingleVibratorDesc xml file open failed!")}));
    }
}

// A UNIX socket bound to a path of its own, in a directory of its own: the path exists, and
// open() refuses it.
class SocketPath {
  public:
    SocketPath() {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp != nullptr ? tmp : "/tmp") + "/vibdesc-XXXXXX";
        if (mkdtemp(&dir[0]) == nullptr) return;
        dir_ = dir;
        const std::string path = dir_ + "/vib.xml";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return;
        if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            path_ = path;
        }
        close(fd);
    }
    ~SocketPath() {
        if (!path_.empty()) unlink(path_.c_str());
        if (!dir_.empty()) rmdir(dir_.c_str());
    }
    SocketPath(const SocketPath&) = delete;
    SocketPath& operator=(const SocketPath&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string dir_;
    std::string path_;
};

// Paths that exist but hold nothing to read: a directory, which opens but cannot be read, and a
// socket, which does not open. Neither is out of memory. Lines behind the failure may name the
// cause.
TEST(Loader, PathsThatCannotBeReadGiveMinusTwo) {
    const SocketPath socket;
    ASSERT_FALSE(socket.path().empty()) << "cannot bind a UNIX socket: " << std::strerror(errno);
    for (const std::string& path : {DataPath(""), socket.path()}) {
        SCOPED_TRACE(path);
        const ParseResult result = ParseFile(path);
        EXPECT_EQ(result.status, -2);
        EXPECT_TRUE(result.descs.empty());
        ASSERT_FALSE(result.lines.empty());
        EXPECT_EQ(result.lines.front(), Error(Parse(path)));
        int openFailed = 0;
        for (const LogLine& line : result.lines) {
            openFailed += line == Error("ParseSingleVibratorDesc xml file open failed!");
            EXPECT_EQ(line.text.find("out of memory"), std::string::npos) << line;
        }
        EXPECT_EQ(openFailed, 1);
    }
}

TEST(Loader, RootWithoutChildrenGivesNoRecordAndOnlyTheProgressLine) {
    const TempFile file("<vibrators/>");
    const ParseResult result = ParseFile(file.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.descs.empty());
    EXPECT_EQ(result.lines, (std::vector<LogLine>{Error(Parse(file.path()))}));
}

TEST(Loader, ElementWithoutTypeEndsTheFileAndKeepsEarlierRecords) {
    const ParseResult result = ParseXml(Root(R"(
        <v TYPE="first" PLATFORM="p"/>
        <v PLATFORM="p"/>
        <v TYPE="third" PLATFORM="p"/>)"));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 1u);
    EXPECT_EQ(result.descs[0].mType, "first");
    EXPECT_EQ(WithoutProgress(result.lines),
              (std::vector<LogLine>{
                      Info("ParsePerVibrator : mType = first"),
                      Info("ParsePerVibrator : mPlatform = p"),
                      Error("ParsePerVibrator cannot find TYPE prop"),
                      Error("ParseSingleVibratorDesc parsing break, result may not complete")}));
}

// Comments, processing instructions, CDATA and stray text between vibrators are passed over.
TEST(Loader, NonElementChildrenOfTheRootArePassedOver) {
    const ParseResult result = ParseXml(Root(R"(<!-- first vibrator -->
        <v TYPE="a" PLATFORM="p"/>
        <?tool hint?>
        stray text
        <![CDATA[ raw ]]>
        <v TYPE="b" PLATFORM="p"/>
        <!-- end -->)"));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 2u);
    EXPECT_EQ(result.descs[0].mType, "a");
    EXPECT_EQ(result.descs[1].mType, "b");
    for (const LogLine& line : result.lines) {
        EXPECT_TRUE(line.priority == 4 || line.format == "%s parse:%s") << line;
    }
}

TEST(Loader, NamesOfRootAndVibratorElementsDoNotMatter) {
    const ParseResult a = ParseXml(R"(<r><x TYPE="t" PLATFORM="p"/><y TYPE="u"/></r>)");
    const ParseResult b = ParseXml(R"(<other><vib TYPE="t" PLATFORM="p"/><z TYPE="u"/></other>)");
    ASSERT_EQ(a.descs.size(), 2u);
    ASSERT_EQ(b.descs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(a.descs[i].mType, b.descs[i].mType);
        EXPECT_EQ(a.descs[i].mPlatform, b.descs[i].mPlatform);
    }
}

TEST(Loader, AppendsBehindExistingRecordsAndNeverDeduplicates) {
    const TempFile file(Root(R"(
        <v TYPE="a" PLATFORM="p"/>
        <v TYPE="b" PLATFORM="p"/>)"));
    std::vector<KelVibratorDesc> descs(2);
    descs[0].mType = "caller0";
    descs[1].mType = "caller1";
    descs[1].mLraParas["K"] = 1.0f;
    EXPECT_EQ(ParseSingleVibratorDesc(descs, file.path().c_str()), 0);
    EXPECT_EQ(ParseSingleVibratorDesc(descs, file.path().c_str()), 0);
    std::vector<std::string> types;
    for (const KelVibratorDesc& d : descs) types.push_back(d.mType);
    EXPECT_EQ(types, (std::vector<std::string>{"caller0", "caller1", "a", "b", "a", "b"}));
    EXPECT_EQ(descs[1].mLraParas.at("K"), 1.0f);
    TakeLogLines();
}

// Memory freed with a document goes back to the system: one purge after each document is freed,
// none where no document was built.
TEST(Loader, AsksForFreedMemoryBackAfterEachDocument) {
#if !defined(KEL_TEST_COUNTS_PURGES)
    GTEST_SKIP() << "the library asks for no purge with this allocator";
#else
    // valgrind replaces this program's definition with its own allocator's: a purge of ours,
    // uncounted, shows that.
    const int before = gPurges;
    platform::PurgeFreeMemory();
    if (gPurges == before) GTEST_SKIP() << "the purge request is intercepted ahead of this program";
    const TempFile vibrators(Root(R"(<v TYPE="a" PLATFORM="p"/><v TYPE="b" PLATFORM="p"/>)"));
    const TempFile stops(Root(R"(<v TYPE="a" PLATFORM="p"/><v PLATFORM="p"/>)"));
    const TempFile malformed("<vibrators><v TYPE=\"a\"></vibrators>");
    const std::string missing = "/nonexistent/vibrator.xml";
    struct Case {
        const char* name;
        std::vector<std::string> paths;  // more than one: read with ParseVibratorDesc
        int purges;
    };
    const Case cases[] = {
            {"a file of vibrators", {vibrators.path()}, 1},
            {"a file whose reading stops", {stops.path()}, 1},
            {"a missing file", {missing}, 0},
            {"a file that is not well-formed", {malformed.path()}, 0},
            {"a directory", {DataPath("")}, 0},
            {"a list of files", {vibrators.path(), missing, stops.path(), vibrators.path()}, 3},
    };
    // libxml2's one-time set-up is done before its blocks are counted.
    ParseFile(vibrators.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KelVibratorDesc> descs;
        const CountLibxmlBlocks counting;
        gPurges = 0;
        gMostBlocksAtAPurge = 0;
        if (c.paths.size() == 1) {
            ParseSingleVibratorDesc(descs, c.paths[0].c_str());
        } else {
            std::vector<VibratorTypeInfo> types(c.paths.size());
            for (size_t i = 0; i < c.paths.size(); ++i) types[i].mDescPath = c.paths[i];
            ParseVibratorDesc(descs, types);
        }
        EXPECT_EQ(gPurges, c.purges);
        // A file that is not well-formed leaves libxml2's last error allocated: no such file
        // precedes a purge here.
        EXPECT_EQ(gMostBlocksAtAPurge, 0u) << "a purge came while libxml2 held blocks of the parse";
    }
    TakeLogLines();
#endif
}

// Neither an external entity, an external parameter entity nor an external DTD is loaded: their
// content reaches no record, also when another user of libxml2 in the process has asked for all
// of them by default.
void ExpectExternalContentUnread() {
    const ParseResult result = ParseFile(DataPath("external_entity.xml"));
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.descs.size(), 1u);
    const KelVibratorDesc& desc = result.descs[0];
    EXPECT_EQ(desc.mPlatform, "INVALID")
            << "a default from the external DTD or parameter entity was applied";
    ASSERT_EQ(desc.mLraParas.count("F0"), 1u);
    EXPECT_EQ(desc.mLraParas.at("F0"), 0.0f) << "the external entity was read";
    ASSERT_EQ(desc.mBoundaryParas.count("B"), 1u);
    EXPECT_EQ(desc.mBoundaryParas.at("B"), std::vector<float>{0.0f});
    for (const LogLine& line : result.lines) {
        EXPECT_EQ(line.text.find("4242"), std::string::npos) << line;
    }
}

TEST(Loader, ExternalEntitiesAndDtdsAreNotLoaded) {
    ExpectExternalContentUnread();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
// libxml2's process-wide defaults for entity substitution, DTD loading and validation, switched on
// as a host may have them while it lives; what was there before comes back with its end.
class EntityDefaultsOfAHost {
  public:
    EntityDefaultsOfAHost()
        : substitute_(xmlSubstituteEntitiesDefault(1)),
          loadDtd_(xmlLoadExtDtdDefaultValue),
          validate_(xmlDoValidityCheckingDefaultValue) {
        xmlLoadExtDtdDefaultValue = XML_DETECT_IDS | XML_COMPLETE_ATTRS;
        xmlDoValidityCheckingDefaultValue = 1;
    }
    ~EntityDefaultsOfAHost() {
        xmlDoValidityCheckingDefaultValue = validate_;
        xmlLoadExtDtdDefaultValue = loadDtd_;
        (void)xmlSubstituteEntitiesDefault(substitute_);
    }
    EntityDefaultsOfAHost(const EntityDefaultsOfAHost&) = delete;
    EntityDefaultsOfAHost& operator=(const EntityDefaultsOfAHost&) = delete;

  private:
    int substitute_;
    int loadDtd_;
    int validate_;
};
#pragma GCC diagnostic pop

TEST(Loader, ProcessWideEntityDefaultsDoNotApply) {
    const EntityDefaultsOfAHost defaults;
    ExpectExternalContentUnread();
}

}  // namespace
}  // namespace kel_test
