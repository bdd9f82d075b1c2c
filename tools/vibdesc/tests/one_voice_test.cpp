// The same bad input gets one message and one exit status from every command, and no byte of a
// file reaches the terminal raw.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "run_tool.h"

namespace vibdesc_test {
namespace {

// The ways of naming a bad input to each command, stdout aside.
std::vector<std::vector<std::string>> Commands(const std::string& good, const std::string& bad) {
    return {{"dump", bad},
            {"dump", "--format", "text", bad},
            {"lint", bad},
            {"lint", "--format", "json", bad},
            {"plot", bad, "-o", "-"},
            {"plot", "--compare", good, bad, "-o", "-"},
            {"view", bad, "-o", "-"},
            {"view", good, bad, "-o", "-"},
            {"diff", good, bad},
            {"fmt", bad},
            {"fmt", "--check", bad}};
}

// Runs vibdesc as root without the capabilities that pass over file permissions, so that a file
// of mode 000 is refused as it is to any user. Root stays the owner of the checkout and of the
// build, which may lie where no other user can reach (root's home, a folder of mode 700); another
// user than root cannot read the file anyway and runs the tool as itself.
ToolRun RunWithoutOverride(const std::vector<std::string>& args, const std::string& dir) {
    if (::geteuid() != 0) return RunVibdesc(args, dir);
    std::vector<std::string> argv = {"/usr/bin/setpriv",
                                     "--bounding-set=-dac_override,-dac_read_search", "--",
                                     VIBDESC_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, dir);
}

TEST(OneVoice, EveryCommandSaysTheSameOfAFileItCannotRead) {
    char pattern[] = "/tmp/vibdesc-voice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const auto write = [&dir](const std::string& name, const std::string& bytes) {
        FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    write("good.xml", "<vibrators><v TYPE=\"T\" PLATFORM=\"p\"/></vibrators>\n");
    write("empty.xml", "");
    write("binary.xml", std::string("\x7f"
                                    "ELF\x02\x01\x01\0\0\0\x1b[31m",
                                    15));
    write("locked.xml", "<vibrators/>");
    ASSERT_EQ(::chmod((dir + "/locked.xml").c_str(), 0), 0);
    std::filesystem::create_directory(dir + "/folder.xml");
    const struct {
        std::string file;
        std::string why;
        bool locked;
    } inputs[] = {
            {"missing.xml", "no such file", false},
            {"folder.xml", "is a directory", false},
            {"empty.xml", "is empty", false},
            {"binary.xml", "is a binary file, not XML", false},
            {"locked.xml", "cannot be read: permission denied", true},
    };
    for (const auto& input : inputs) {
        for (const std::vector<std::string>& args : Commands("good.xml", input.file)) {
            std::string shown;
            for (const std::string& arg : args) shown += arg + " ";
            SCOPED_TRACE(shown);
            const ToolRun run =
                    input.locked ? RunWithoutOverride(args, dir) : RunVibdesc(args, dir);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "vibdesc " + args[0] + ": " + input.file + ": " + input.why + "\n");
            EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << run.out;
            if (args[1] == "--format" && args[2] == "json" && args[0] == "lint") {
                const nlohmann::json json = nlohmann::json::parse(run.out, nullptr, false);
                ASSERT_TRUE(json.is_array() && json.size() == 1) << run.out;
                EXPECT_EQ(json[0]["check"], "unreadable");
                EXPECT_EQ(json[0]["message"], input.why);
            } else if (args[1] == "--format") {
                EXPECT_EQ(run.out, "not read: " + input.why + "\n");
            }
        }
    }
    // A file that is text but no XML, with an escape sequence in it: said, never echoed.
    write("escape.xml", "<vibrators>\x1b[2J<v\n");
    for (const std::vector<std::string>& args : Commands("good.xml", "escape.xml")) {
        const ToolRun run = RunVibdesc(args, dir);
        EXPECT_NE(run.status, 0) << args[0];
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << args[0] << ": " << run.err;
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << args[0] << ": " << run.out;
    }
    std::filesystem::remove_all(dir);
}

// A file that is not well-formed: every command but lint, whose diagnostics place every fault,
// names the line of the first and libxml2's reason for it in the same words, on one line, with
// the exit status its help gives.
TEST(OneVoice, EveryCommandNamesWhereAFileIsNotWellFormed) {
    char pattern[] = "/tmp/vibdesc-voice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const auto write = [&dir](const std::string& name, const std::string& bytes) {
        FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    write("good.xml", "<vibrators><v TYPE=\"T\" PLATFORM=\"p\"/></vibrators>\n");
    const struct {
        std::string file;
        std::string bytes;
        std::string said;  // the start of what stands in the parentheses
    } inputs[] = {
            {"unclosed.xml", "<vibrators>\n<v TYPE=\"A\" PLATFORM=\"p\">\n</vibrators>\n",
             "line 3: Opening and ending tag mismatch: v line 2 and vibrators)"},
            // The fault inside an entity's text stands behind the reference, on the file's line.
            {"entity.xml",
             "<!DOCTYPE v [<!ENTITY e \"\n\n<a>\">]>\n<vibrators>\n&e;\n</vibrators>\n",
             "line 5: Premature end of data in tag a line 3)"},
            // libxml2's "indicate encoding !" and the bytes on a line of their own, in our words.
            {"latin1.xml", "<vibrators>\n<v TYPE=\"A\" PLATFORM=\"caf\xe9\"/>\n</vibrators>\n",
             "line 2: bytes that "},
    };
    for (const auto& input : inputs) {
        write(input.file, input.bytes);
        const std::string words = input.file + ": not a well-formed XML document (" + input.said;
        for (const std::vector<std::string>& args : Commands("good.xml", input.file)) {
            if (args[0] == "lint") continue;
            std::string shown;
            for (const std::string& arg : args) shown += arg + " ";
            SCOPED_TRACE(shown);
            const ToolRun run = RunVibdesc(args, dir);
            EXPECT_EQ(run.status, args[0] == "diff" ? 2 : 1);
            EXPECT_NE(run.err.find("vibdesc " + args[0] + ": " + words), std::string::npos)
                    << run.err;
            EXPECT_EQ(run.err.find(" !"), std::string::npos) << run.err;
            if (args[1] == "--format") {
                EXPECT_EQ(
                        run.out.rfind("not read: not a well-formed XML document (" + input.said, 0),
                        0u)
                        << run.out;
                EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
            }
            // One line each: the tool's, or the library's log.
            std::size_t begin = 0;
            for (std::size_t end; (end = run.err.find('\n', begin)) != std::string::npos;
                 begin = end + 1) {
                const std::string line = run.err.substr(begin, end - begin);
                EXPECT_TRUE(line.rfind("vibdesc ", 0) == 0 ||
                            line.rfind("KelVibratorDescParser: ", 0) == 0)
                        << line;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// A mistyped command gets the one it was evidently meant as, and the usage stays out of the way.
TEST(OneVoice, UnknownCommandSaysWhatWasMeant) {
    const struct {
        std::string command;
        std::string said;
    } cases[] = {
            {"lnit", "unknown command 'lnit'; did you mean 'lint'?"},
            {"Dump", "unknown command 'Dump'; did you mean 'dump'?"},
            {"plto", "unknown command 'plto'; did you mean 'plot'?"},
            {"frobnicate",
             "unknown command 'frobnicate' (the commands: dump, lint, plot, diff, view, fmt, "
             "lsp, schema, version)"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunVibdesc({c.command, "f.xml"});
        EXPECT_EQ(run.status, 2) << c.command;
        EXPECT_EQ(run.err, "vibdesc: " + c.said + "\nRun 'vibdesc --help' for more information.\n");
        EXPECT_EQ(run.out, "");
    }
}

// Every wrong value of every option, and the other usage faults, in the tool's own words: the
// command's name first, the option and the value, no enumeration taken by its number.
TEST(OneVoice, UsageErrorsInTheToolsOwnWords) {
    // A copy of the example, run in its folder: a plot that went ahead despite a fault in its
    // usage draws there, never into the source tree.
    char pattern[] = "/tmp/vibdesc-voice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string good = dir + "/vibrators.xml";
    std::filesystem::copy_file(std::string(VIBDESC_SOURCE_DIR) + "/examples/vibrators.xml", good);
    const struct {
        std::vector<std::string> args;
        std::string said;  // the first line of stderr, after "vibdesc <command>: "
    } cases[] = {
            {{"dump", "--format", "xml", good}, "--format: 'xml' is not one of json, text"},
            {{"dump", "--format", "1", good}, "--format: '1' is not one of json, text"},
            {{"dump", "--log-level", "debug", good},
             "--log-level: 'debug' is not one of info, error, none"},
            {{"dump", "--log-level", "0", good},
             "--log-level: '0' is not one of info, error, none"},
            {{"dump"}, "FILE is required"},
            {{"dump", "-", "-"}, "'-' (standard input) can be read only once"},
            {{"lint", "--format", "3", good},
             "--format: '3' is not one of text, json, sarif, github"},
            {{"lint", "--format", "xml", good},
             "--format: 'xml' is not one of text, json, sarif, github"},
            {{"lint", "--color", "1", good}, "--color: '1' is not one of auto, always, never"},
            {{"lint", "--color", "sometimes", good},
             "--color: 'sometimes' is not one of auto, always, never"},
            {{"lint", "--min-severity", "note", good},
             "--min-severity: 'note' is not one of warning, error"},
            {{"lint", "--min-severity", "1", good},
             "--min-severity: '1' is not one of warning, error"},
            {{"lint", "--enable", "no-numbr", good},
             "--enable: no check is named 'no-numbr'; did you mean 'no-number'?"},
            {{"lint", "--disable", "nothing-at-all", good},
             "--disable: no check is named 'nothing-at-all' ('vibdesc lint --list-checks' lists "
             "them)"},
            {{"lint", "--enable", good},
             "--enable: no check is named '" + good +
                     "', and it is a file: --enable takes the check after it (--enable=CHECK "
                     "keeps the two apart)"},
            {{"lint"}, "FILE is required"},
            {{"lint", "-", "-"}, "'-' (standard input) can be read only once"},
            {{"plot", "--scale", "log", good}, "--scale: 'log' is not one of shared, per-wave"},
            {{"plot", "--scale", "1", good}, "--scale: '1' is not one of shared, per-wave"},
            {{"plot", good, "--tolerance", "0.1"},
             "--tolerance compares two readings: use it with --compare OLD NEW"},
            {{"plot", "--compare", good, good, "--tolerance", "-2"},
             "--tolerance: '-2' is not a finite number of at least 0"},
            {{"plot", "--compare", good}, "--compare: at least 2 required but received 1"},
            {{"plot"}, "FILE is required"},
            {{"diff", "--format", "xml", good, good}, "--format: 'xml' is not one of text, json"},
            {{"diff", "--tolerance", "x", good, good},
             "--tolerance: 'x' is not a finite number of at least 0"},
            {{"diff", "--tolerance", "inf", good, good},
             "--tolerance: 'inf' is not a finite number of at least 0"},
            {{"diff", good}, "NEW is required"},
            {{"dump", "--colour", good}, "the following argument was not expected: --colour"},
            {{"fmt"}, "FILE is required"},
            {{"fmt", "--check"}, "FILE is required"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const ToolRun run = RunVibdesc(c.args, dir);
        EXPECT_EQ(run.status, 2);
        const std::string command = "vibdesc " + c.args[0];
        EXPECT_EQ(run.err, command + ": " + c.said + "\nRun '" + command +
                                   " --help' for more information.\n");
        EXPECT_EQ(run.out, "");
    }
    std::filesystem::remove_all(dir);
}

// Each command's --help lists every option it takes, its exit statuses, and no noise of the
// parser's own ("TEXT", "REQUIRED", "ABS:ABS", "x 2").
TEST(OneVoice, EveryHelpListsItsOptionsAndExitStatuses) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> names;  // what the help must name
    } cases[] = {
            {{"dump", "--help"}, {"--format", "--log-level", "FILE"}},
            {{"lint", "--help"},
             {"Usage: vibdesc lint [OPTIONS] FILE...", "--device", "--show-source", "--enable",
              "--list-checks"}},
            {{"plot", "--help"},
             {"--compare OLD NEW", "--tolerance ABS", "--overwrite", "--scale"}},
            {{"plot", "--compare", "--help"}, {"--compare OLD NEW", "--tolerance ABS", "--type"}},
            {{"plot", "--compare", "a.xml", "--help"}, {"--compare OLD NEW"}},
            {{"diff", "--help"}, {"--format", "--tolerance ABS", "integers, flags and texts"}},
            {{"schema", "--help"}, {"--relaxng"}},
            {{"fmt", "--help"},
             {"Usage: vibdesc fmt [OPTIONS] FILE...", "--verbose", "hard links"}},
            {{"version", "--help"}, {"that of the library"}},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& arg : c.args) shown += arg + " ";
        SCOPED_TRACE(shown);
        const ToolRun run = RunVibdesc(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Exit status:"), std::string::npos) << run.out;
        for (const std::string& name : c.names) {
            EXPECT_NE(run.out.find(name), std::string::npos) << name << " in:\n" << run.out;
        }
        for (const char* noise : {" TEXT", "REQUIRED", "ABS:ABS", " x 2"}) {
            EXPECT_EQ(run.out.find(noise), std::string::npos) << noise << " in:\n" << run.out;
        }
    }
}

// Runs `vibdesc args...` in `workDir` with standard input one end of a socket pair, as an editor
// or a service may give it, down which `input` is sent; stdout is kept, stderr goes to the test's.
ToolRun RunWithSocketInput(const std::vector<std::string>& args, const std::string& workDir,
                           const std::string& input) {
    ToolRun run;
    int sockets[2];
    int out[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 || ::pipe(out) != 0) return run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(sockets[1], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(sockets[0]);
        ::close(sockets[1]);
        ::close(out[0]);
        ::close(out[1]);
        if (::chdir(workDir.c_str()) != 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(VIBDESC_PATH)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(VIBDESC_PATH, argv.data());
        ::_exit(127);
    }
    ::close(sockets[1]);
    ::close(out[1]);
    // The file is small: it fits in the socket's buffer, so the send cannot wait for the reader.
    (void)::send(sockets[0], input.data(), input.size(), MSG_NOSIGNAL);
    ::shutdown(sockets[0], SHUT_WR);
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.out.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    ::close(sockets[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A socket on standard input cannot be opened by its /proc path; every command reads it as it
// reads a pipe.
TEST(OneVoice, StandardInputThatIsASocketReadsAsAPipeDoes) {
    std::ifstream in(std::string(VIBDESC_SOURCE_DIR) + "/examples/vibrators.xml");
    const std::string example((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const struct {
        std::vector<std::string> args;
        int status;
        std::string part;  // a part of stdout
    } cases[] = {
            {{"dump", "--format", "text", "-"}, 0, "2 vibrators"},
            {{"lint", "--format", "json", "-"}, 0, "["},
            {{"plot", "-", "-o", "-"}, 0, "<svg"},
            {{"fmt", "-"}, 0, "<vibrators>"},
    };
    char pattern[] = "/tmp/vibdesc-voice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    for (const auto& c : cases) {
        const ToolRun run = RunWithSocketInput(c.args, pattern, example);
        EXPECT_EQ(run.status, c.status) << c.args[0];
        EXPECT_NE(run.out.find(c.part), std::string::npos) << c.args[0] << ": " << run.out;
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace vibdesc_test
