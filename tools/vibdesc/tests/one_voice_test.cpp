// The same bad input gets one message and one exit status from every command, and no byte of a
// file reaches the terminal raw.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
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
            {"diff", good, bad}};
}

// Runs vibdesc as the user "nobody" (root reads every file), stdout and stderr apart.
ToolRun RunAsNobody(const std::vector<std::string>& args, const std::string& dir) {
    std::string command = "cd '" + dir +
                          "' && setpriv --reuid=65534 --regid=65534 --clear-groups " + VIBDESC_PATH;
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " >out.txt 2>err.txt";
    ToolRun run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir + "/out.txt");
    run.err = ReadFile(dir + "/err.txt");
    return run;
}

TEST(OneVoice, EveryCommandSaysTheSameOfAFileItCannotRead) {
    char pattern[] = "/tmp/vibdesc-voice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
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
        bool asNobody;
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
            const ToolRun run = input.asNobody ? RunAsNobody(args, dir) : RunVibdesc(args, dir);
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

}  // namespace
}  // namespace vibdesc_test
