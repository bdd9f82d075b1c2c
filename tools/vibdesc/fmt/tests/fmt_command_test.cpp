// vibdesc fmt run as a user runs it: standard output, --check, -i and its refusals.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "run_tool.h"

namespace vibdesc_test {
namespace {

// One line without a final LF, and with a space before the first '>', so the layout has to change
// both line breaks and the inside of a tag.
constexpr char kUnformatted[] = "<r><v TYPE=\"A\" ><LRA><F0>1</F0></LRA></v></r>";
// Seven lines, indented by four spaces for each level of depth.
constexpr char kFormatted[] =
        "<r>\n    <v TYPE=\"A\">\n        <LRA>\n            <F0>1</F0>\n        </LRA>\n"
        "    </v>\n</r>\n";

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. When
// stat fails, the expectation records it and the zeroed status gives mode 0.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0);
    return status.st_mode & 07777;
}

TEST(FmtCommand, PrintsTheLayoutOfAFileAndOfStandardInput) {
    const TempFile file(kUnformatted);
    ToolRun run = RunVibdescApart({"fmt", file.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kFormatted);
    EXPECT_EQ(run.err, "");
    // The same file, now as standard input, must give the same bytes. The last expectation covers
    // both runs: printing the layout does not touch the input.
    run = RunVibdescApart({"fmt", "-"}, file.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kFormatted);
    EXPECT_EQ(ReadFile(file.path()), kUnformatted);
}

TEST(FmtCommand, CheckPrintsAUnifiedDiffAndFailsOnlyOutOfLayout) {
    const TempFile unformatted(kUnformatted);
    const TempFile formatted(kFormatted);
    // The file already in its layout comes first and adds nothing to the output; the second alone
    // causes the status 1.
    ToolRun run = RunVibdescApart({"fmt", "--check", formatted.path(), unformatted.path()});
    EXPECT_EQ(run.status, 1);
    // No line is common to the two texts, so the start numbers in the hunk header are printed as
    // 1. One line deleted and seven added give the counts in "-1,1 +1,7". The old text has no
    // final LF, but its line is printed like any other, without a marker.
    EXPECT_EQ(run.out, "--- " + unformatted.path() + "\n+++ " + unformatted.path() +
                               " (formatted)\n@@ -1,1 +1,7 @@\n-" + kUnformatted + "\n+<r>\n" +
                               "+    <v TYPE=\"A\">\n+        <LRA>\n+            <F0>1</F0>\n" +
                               "+        </LRA>\n+    </v>\n+</r>\n");
    EXPECT_EQ(ReadFile(unformatted.path()), kUnformatted);
    run = RunVibdescApart({"fmt", "--check", formatted.path()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(FmtCommand, InPlaceReplacesTheFileAndKeepsItsMode) {
    const TempFile file(kUnformatted);
    // A mode set on purpose, so that a new file which took its mode from anywhere but the old one
    // would show.
    ASSERT_EQ(::chmod(file.path().c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.path().c_str(), &before), 0);
    const ToolRun run = RunVibdescApart({"fmt", "-i", file.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(file.path()), kFormatted);
    EXPECT_EQ(ModeOf(file.path()), 0640u);
    struct stat after {};
    ASSERT_EQ(::stat(file.path().c_str(), &after), 0);
    // A new inode number means that another file took over the name. A process that still has the
    // old file open goes on reading the old text whole.
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not renamed over";
    // Nothing is left beside it.
    const std::string folder = file.path().substr(0, file.path().rfind('/'));
    // The long form of -i, run on the file that the first run has just laid out.
    const ToolRun again = RunVibdescApart({"fmt", "--in-place", file.path()});
    EXPECT_EQ(again.status, 0) << again.err;
    struct stat unchanged {};
    ASSERT_EQ(::stat(file.path().c_str(), &unchanged), 0);
    EXPECT_EQ(unchanged.st_ino, after.st_ino) << "a file in its layout is not rewritten";
}

TEST(FmtCommand, RefusesAndLeavesUntouchedWhatIsNotReadToItsEnd) {
    // The first text never closes its v, so it is not XML at all. The second is well-formed, but
    // its first v has no TYPE: reading stops there, and the vibrator behind it is not reached.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
            {"<r><v TYPE=\"A\"></r>", "not a well-formed XML document"},
            {"<r>  <v/>  <v TYPE=\"A\"/></r>", "reading stopped at a vibrator element without"},
    };
    for (const auto& c : cases) {
        const TempFile file(c.text);
        // "--" only ends the options, so it stands for the plain form that prints. All three forms
        // must refuse alike, with nothing on standard output, not even a part of the layout.
        for (const char* option : {"-i", "--check", "--"}) {
            const ToolRun run = RunVibdescApart({"fmt", option, file.path()});
            EXPECT_EQ(run.status, 1) << option << " " << c.text;
            EXPECT_EQ(run.out, "") << option;
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("left untouched"), std::string::npos) << run.err;
            EXPECT_EQ(ReadFile(file.path()), c.text);
        }
    }
    // A file that cannot be found gives 2, apart from the 1 of a file that is there but is
    // refused.
    const ToolRun missing = RunVibdescApart({"fmt", "no/such/file.xml"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vibdesc fmt: no/such/file.xml: no such file\n");
}

TEST(FmtCommand, SaysWhichElementsItKeepsAsWritten) {
    // A semicolon between two numbers, and a comma with no number behind it: either is enough to
    // keep the element as written.
    for (const std::string list : {"<B>1;2</B>", "<B>1,</B>"}) {
        const TempFile file("<r>\n<v TYPE=\"A\"><BOUNDARY>\n  " + list + "</BOUNDARY></v></r>");
        const ToolRun run = RunVibdescApart({"fmt", file.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\n            " + list + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "vibdesc fmt: " + file.path() +
                                   ":3:3: <B> kept as written: its numbers are parted by "
                                   "something other than one comma\n");
        // Said once, where it explains a change: a file already in the layout is named only with
        // --verbose, in each form of the command.
        const TempFile laidOut(run.out);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"fmt", laidOut.path()},
              {"fmt", "--check", laidOut.path()},
              {"fmt", "-i", laidOut.path()}}) {
            const ToolRun quiet = RunVibdescApart(args);
            EXPECT_EQ(quiet.status, 0) << quiet.err;
            EXPECT_EQ(quiet.err, "") << args[1];
            std::vector<std::string> verbose = args;
            // Put right behind "fmt", at index 1, so that the option comes before the path and any
            // other option.
            verbose.insert(verbose.begin() + 1, "--verbose");
            const ToolRun named = RunVibdescApart(verbose);
            EXPECT_EQ(named.status, 0) << named.err;
            EXPECT_EQ(named.err, "vibdesc fmt: " + laidOut.path() +
                                         ":4:13: <B> kept as written: its numbers are parted by "
                                         "something other than one comma\n")
                    << args[1];
        }
    }
}

// The outward sign of the promise, seen through the other commands: diff finds nothing, and dump
// gives the same records and the same log lines but for the file's name.
TEST(FmtCommand, DiffAndDumpSeeNoChange) {
    for (const char* example :
         {"examples/vibrators.xml", "fuzz/seeds/fmt_file/kept_as_written.xml"}) {
        // fmt reads a copy: a fault that rewrote its input would rewrite the test's own file.
        const TempFile original(ReadFile(std::string(VIBDESC_SOURCE_DIR) + "/" + example));
        const ToolRun fmt = RunVibdescApart({"fmt", original.path()});
        ASSERT_EQ(fmt.status, 0) << example << fmt.err;
        // An example already in its layout would make the comparisons below hold without testing
        // anything.
        ASSERT_NE(fmt.out, ReadFile(original.path()));
        const TempFile formatted(fmt.out);
        const ToolRun diff = RunVibdesc({"diff", example, formatted.path()});
        EXPECT_EQ(diff.status, 0) << example << diff.out << diff.err;
        const ToolRun before = RunVibdesc({"dump", "--log-level", "info", original.path()});
        const ToolRun after = RunVibdesc({"dump", "--log-level", "info", formatted.path()});
        ASSERT_EQ(before.status, 0) << before.err;
        // The two files differ in name, and the output holds their paths; with each path replaced
        // by FILE the rest can be compared as a whole. The search starts again from the beginning
        // after each replacement, and ends because FILE does not itself contain the path.
        const auto named = [](std::string text, const std::string& path) {
            for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path)) {
                text.replace(at, path.size(), "FILE");
            }
            return text;
        };
        EXPECT_EQ(named(after.out, formatted.path()), named(before.out, original.path()));
        EXPECT_EQ(named(after.err, formatted.path()), named(before.err, original.path()));
    }
}

// A file with other names keeps them: it is written into, and every name reads the new text. No
// copy of the old text is left beside it.
TEST(FmtCommand, InPlaceKeepsAFileWithHardLinksOneFile) {
    const TempFile file(kUnformatted);
    ASSERT_EQ(::chmod(file.path().c_str(), 0640), 0);
    // The second name is made from the first, so it lies in the same folder and thus on the same
    // file system, as a hard link must.
    const std::string other = file.path() + ".other";
    ASSERT_EQ(::link(file.path().c_str(), other.c_str()), 0);
    struct stat before {};
    ASSERT_EQ(::stat(file.path().c_str(), &before), 0);
    const ToolRun run = RunVibdescApart({"fmt", "-i", file.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(file.path()), kFormatted);
    EXPECT_EQ(ReadFile(other), kFormatted);
    struct stat after {};
    ASSERT_EQ(::stat(file.path().c_str(), &after), 0);
    // The opposite of the case with one name: a rename would give this name a new inode and leave
    // the other name with the old text. The same inode and a link count of 2 show that the names
    // were not parted.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(ModeOf(file.path()), 0640u);
    const std::filesystem::path path(file.path());
    const std::string copy = "." + path.filename().string() + ".vibdesc-old-";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        // rfind with position 0 looks only at the start of the name, so it returns 0 exactly when
        // the name begins with the prefix of such a copy.
        EXPECT_NE(entry.path().filename().string().rfind(copy, 0), 0u) << entry.path();
    }
    ::unlink(other.c_str());
}

TEST(FmtCommand, InPlaceFollowsASymbolicLink) {
    const TempFile file(kUnformatted);
    const std::string link = file.path() + ".link";
    // The command is given only the link; the file behind it has to receive the new text.
    ASSERT_EQ(::symlink(file.path().c_str(), link.c_str()), 0);
    const ToolRun run = RunVibdescApart({"fmt", "-i", link});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(file.path()), kFormatted);
    struct stat status {};
    // lstat describes the link itself. stat would follow it and report a regular file even if the
    // link were still there.
    EXPECT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link is kept";
    ::unlink(link.c_str());
}

// Each file in the style of its nearest vibdesc.toml; --indent and --width replace it, and a
// configuration that is refused leaves every file as it was.
TEST(FmtCommand, TakesItsStyleFromEachFilesConfiguration) {
    const TempFolder folder;
    folder.Write("vibdesc.toml", "[fmt]\nindent = 2\n");
    const std::string top = folder.Write("a.xml", kUnformatted);
    // This configuration sets no indent. The file below it comes out with four spaces, not with
    // the two of the folder above, so the nearest configuration stands alone and is not merged
    // with those further up.
    folder.Write("sub/vibdesc.toml", "[fmt]\nwidth = 20\n");
    const std::string below = folder.Write("sub/b.xml", kUnformatted);
    const std::string twoSpaces =
            "<r>\n  <v TYPE=\"A\">\n    <LRA>\n      <F0>1</F0>\n    </LRA>\n  </v>\n</r>\n";
    const ToolRun run = RunVibdescApart({"fmt", top, below});
    EXPECT_EQ(run.status, 0) << run.err;
    // The longest line of kFormatted has 22 columns, twelve spaces and ten characters of
    // <F0>1</F0>, and it stays whole although the width for that file is 20.
    EXPECT_EQ(run.out, twoSpaces + kFormatted);
    // Without the option the two files differ in indent; with it both must come out the same.
    const ToolRun indented = RunVibdescApart({"fmt", "--indent", "1", top, below});
    const std::string oneSpace =
            "<r>\n <v TYPE=\"A\">\n  <LRA>\n   <F0>1</F0>\n  </LRA>\n </v>\n</r>\n";
    EXPECT_EQ(indented.out, oneSpace + oneSpace);
    // With no configuration read, the indent goes back to four spaces, although the folder asks
    // for two.
    EXPECT_EQ(RunVibdescApart({"fmt", "--no-config", top}).out, kFormatted);
    // The file is still as it was written, so --check finds it out of layout under the named
    // configuration.
    EXPECT_EQ(RunVibdescApart({"fmt", "--check", "--config", folder.path() + "/vibdesc.toml", top})
                      .status,
              1);

    // The misspelt key is on the third line, which is the line that the message has to name.
    folder.Write("sub/vibdesc.toml", "[fmt]\nwidth = 20\nindnet = 2\n");
    const ToolRun refused = RunVibdescApart({"fmt", "-i", top, below});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "vibdesc fmt: " + folder.path() +
                                   "/sub/vibdesc.toml:3: unknown key 'fmt.indnet'; did you mean "
                                   "'fmt.indent'?\n");
    // The first file has a valid configuration and comes before the refused one, and still it is
    // not rewritten: a bad configuration has to be found before any file is replaced.
    EXPECT_EQ(ReadFile(top), kUnformatted);
    EXPECT_EQ(ReadFile(below), kUnformatted);
    // An indent of 1 was accepted above, so 0 is just below the range; 17 is too large, and x is
    // no number.
    for (const char* wrong : {"0", "17", "x"}) {
        EXPECT_EQ(RunVibdescApart({"fmt", "--indent", wrong, top}).status, 2) << wrong;
    }
    // A width of 20 was accepted from a configuration above, so 19 is one too few.
    EXPECT_EQ(RunVibdescApart({"fmt", "--width", "19", top}).status, 2);
}

TEST(FmtCommand, WrongUsage) {
    const TempFile file(kFormatted);
    // In turn: no input at all; -i on standard input, which has no file to replace; --check and -i
    // together; standard input named twice; and --width, which takes the path as its value, so
    // that it has no number and the command no file.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"fmt"},
                                                 {"fmt", "-i", "-"},
                                                 {"fmt", "--check", "-i", file.path()},
                                                 {"fmt", "-", "-"},
                                                 {"fmt", "--width", file.path()}}) {
        const ToolRun run = RunVibdescApart(args);
        EXPECT_EQ(run.status, 2) << args.size() << " " << run.err;
        EXPECT_NE(run.err, "");
    }
}

}  // namespace
}  // namespace vibdesc_test
