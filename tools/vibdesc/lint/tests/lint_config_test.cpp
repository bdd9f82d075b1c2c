// vibdesc lint under a project's vibdesc.toml, run as a user runs it: each file under its nearest
// configuration, the command line over it, a refused configuration, and --show-settings.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "run_tool.h"

namespace vibdesc_test {
namespace {

using Json = nlohmann::json;

// A vibrator with a warning of two checks: trailing-text and unknown-attribute.
constexpr char kFile[] =
        "<vibrators>\n  <vibrator TYPE=\"A\" PLATFORM=\"p\" SAMPLE_RATE=\"48000Hz\" "
        "COLOR=\"red\"/>\n</vibrators>\n";

// "file: check severity, ..." of each file that has diagnostics, from lint's JSON.
std::vector<std::string> Found(const ToolRun& run, const std::string& folder) {
    // The third argument turns exceptions off: output that is no JSON parses to a discarded value,
    // which is no array, so the check below fails with both streams printed instead of the test
    // being aborted.
    const Json json = Json::parse(run.out, nullptr, false);
    EXPECT_TRUE(json.is_array()) << run.out << run.err;
    std::vector<std::string> found;
    // A failed EXPECT does not leave the function, so an empty array stands in for anything else
    // and the caller gets an empty list.
    for (const Json& d : json.is_array() ? json : Json::array()) {
        std::string file = d["file"];
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The extra 1 drops the slash; a path outside the folder stays whole.
        if (file.rfind(folder + "/", 0) == 0) file.erase(0, folder.size() + 1);
        // Entries keep the order of lint's output, so callers that compare whole lists also pin
        // the order of files and checks.
        found.push_back(file + ": " + d["check"].get<std::string>() + " " +
                        d["severity"].get<std::string>());
    }
    return found;
}

// Three files of the same content differ only in what governs them: a.xml falls under the root
// configuration, old/a.xml under its exclude, and sub/b.xml under a configuration of its own.
class LintConfig : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tests below cite lines of this text: 2 for disable, 3 for exclude, 4 for format and 7
        // for trailing-text. Adding or moving a line here changes the messages they expect.
        config_ =
                folder_.Write("vibdesc.toml",
                              "[lint]\ndisable = [\"unknown-attribute\"]\nexclude = [\"old\"]\n"
                              "format = \"json\"\n\n[lint.severity]\ntrailing-text = \"error\"\n");
        // The format is repeated here because files of one run must agree on it. Nothing else is
        // set, so sub/b.xml shows what is not taken over from the folder above.
        folder_.Write("sub/vibdesc.toml", "[lint]\nformat = \"json\"\n");
        // The order matters: tests use files_[0] for a.xml and files_[2] for sub/b.xml.
        for (const char* name : {"a.xml", "old/a.xml", "sub/b.xml"}) {
            files_.push_back(folder_.Write(name, kFile));
        }
    }

    // Runs lint on all three files, with `args` between the subcommand and the paths.
    ToolRun Lint(std::vector<std::string> args) const {
        args.insert(args.begin(), "lint");
        args.insert(args.end(), files_.begin(), files_.end());
        return RunVibdesc(args, folder_.path());
    }

    TempFolder folder_;
    std::string config_;
    std::vector<std::string> files_;
};

TEST_F(LintConfig, EachFileTakesItsNearestConfiguration) {
    const ToolRun run = Lint({});
    EXPECT_EQ(run.status, 1) << run.err;  // trailing-text is an error here
    // old/a.xml is excluded and a.xml has its unknown-attribute disabled. sub/b.xml gets both
    // checks as plain warnings, so the nearest configuration is used alone, not merged with the
    // root's.
    EXPECT_EQ(Found(run, folder_.path()),
              (std::vector<std::string>{"a.xml: trailing-text error",
                                        "sub/b.xml: trailing-text warning",
                                        "sub/b.xml: unknown-attribute warning"}));
    // None: every file as lint checks it by default.
    const ToolRun none = Lint({"--no-config", "--format", "json"});
    // Without the root's severity setting trailing-text is only a warning, and warnings leave the
    // status at 0.
    EXPECT_EQ(none.status, 0) << none.err;
    // Three files with two warnings each: neither the exclude nor the disable applies any more.
    EXPECT_EQ(Found(none, folder_.path()).size(), 6u) << none.out;
    // One named: for every file, its patterns from its own folder.
    const std::string other = folder_.Write("settings/other.toml",
                                            "[lint]\nformat = \"json\"\nexclude = [\"*.xml\"]\n");
    const ToolRun named = Lint({"--config", other});
    EXPECT_EQ(named.status, 0) << named.err;
    // The pattern leaves out all three files, and a run with nothing to report still prints a
    // complete JSON array.
    EXPECT_EQ(named.out, "[]\n");
    const ToolRun both = Lint({"--config", other, "--no-config"});
    // Status 2 marks a run that was refused, as opposed to 1 for a run that found an error.
    EXPECT_EQ(both.status, 2);
    EXPECT_NE(both.err.find("--config excludes --no-config"), std::string::npos) << both.err;
}

// An option given on the command line replaces the configuration's setting of its name.
TEST_F(LintConfig, TheCommandLineReplacesASetting) {
    // The configuration's disable is replaced, not added to: unknown-attribute is back.
    const ToolRun run = Lint({"--disable", "missing-platform"});
    EXPECT_EQ(run.status, 1) << run.err;
    // Only disable is replaced: the root's severity and exclude still hold, so trailing-text stays
    // an error and old/a.xml stays out.
    EXPECT_EQ(Found(run, folder_.path()),
              (std::vector<std::string>{
                      "a.xml: trailing-text error", "a.xml: unknown-attribute warning",
                      "sub/b.xml: trailing-text warning", "sub/b.xml: unknown-attribute warning"}));
    // Only a.xml has its trailing-text raised to an error; the same finding in sub/b.xml is a
    // warning and drops out.
    const ToolRun errors = Lint({"--min-severity", "error"});
    EXPECT_EQ(Found(errors, folder_.path()),
              (std::vector<std::string>{"a.xml: trailing-text error"}));
    // Naming one check to enable leaves trailing-text out, while the root's disable still silences
    // unknown-attribute in a.xml. One warning of sub/b.xml remains, hence status 0.
    const ToolRun text = Lint({"--format", "text", "--enable", "unknown-attribute"});
    EXPECT_EQ(text.status, 0) << text.err;
    // Column 57 is the C of COLOR in the second line of kFile: SAMPLE_RATE="48000Hz" fills columns
    // 35 to 55 and a space follows. Editing that line moves it.
    EXPECT_EQ(text.out,
              files_[2] +
                      ":2:57: warning: attribute 'COLOR' of 'vibrator' is not read by the "
                      "library [unknown-attribute]\n");
}

// Nothing is linted under a configuration that is refused, nor under any other of the run.
TEST_F(LintConfig, ARefusedConfigurationStopsTheRunBeforeAnyFile) {
    folder_.Write("sub/vibdesc.toml", "[lint]\nformat = \"json\"\ndisabel = [\"no-number\"]\n");
    const ToolRun run = Lint({});
    EXPECT_EQ(run.status, 2);
    // Not even an empty array is printed, although the root configuration that governs a.xml is
    // valid.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vibdesc lint: " + folder_.path() +
                               "/sub/vibdesc.toml:3: unknown key 'lint.disabel'; did you mean "
                               "'lint.disable'?\n");
    const ToolRun missing = Lint({"--config", folder_.path() + "/none.toml"});
    EXPECT_EQ(missing.status, 2);
    // sub/vibdesc.toml is still the refused one here, yet the whole of stderr is about the named
    // file: --config takes the place of the nearest configurations.
    EXPECT_EQ(missing.err, "vibdesc lint: " + folder_.path() + "/none.toml: no such file\n");
}

TEST_F(LintConfig, TheFormatIsTheRunsAndTheFilesMustAgreeOnIt) {
    folder_.Write("sub/vibdesc.toml", "[lint]\nformat = \"sarif\"\n");
    const ToolRun run = Lint({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vibdesc lint: the configurations ask for two formats, \"json\" (" +
                               config_ + ":4) and \"sarif\" (" + folder_.path() +
                               "/sub/vibdesc.toml:2): --format chooses one\n");
    // The option settles the conflict and the run goes ahead; status 1 comes from the
    // trailing-text error in a.xml.
    EXPECT_EQ(Lint({"--format", "github"}).status, 1);
    // A file under no configuration has no say.
    const TempFolder elsewhere;
    // A separate temporary folder is needed: anywhere below folder_ the root configuration would
    // be this file's nearest.
    const std::string outside = elsewhere.Write("c.xml", kFile);
    const ToolRun alone = RunVibdesc({"lint", files_[0], outside}, folder_.path());
    EXPECT_EQ(alone.status, 1) << alone.err;
    // The output is JSON, as a.xml's configuration asks, and the second file raises no conflict.
    EXPECT_TRUE(Json::parse(alone.out, nullptr, false).is_array()) << alone.out;
}

// A device group is read as --device reads its files: a TYPE may not repeat across them.
TEST(LintConfigDevices, AGroupsFilesAreReadTogether) {
    const TempFolder folder;
    folder.Write("vibdesc.toml",
                 "[lint]\nformat = \"json\"\n[lint.devices]\nphone = [\"phone/\"]\n"
                 "watch = [\"watch/*.xml\"]\n");
    const std::string vibrator = "<vibrators><vibrator TYPE=\"A\" PLATFORM=\"p\"/></vibrators>\n";
    // All four files declare TYPE "A", but only the two under phone/ share a group. phone/b.xml
    // comes later on the command line, so it is the one reported, even with watch/a.xml between
    // them.
    const std::vector<std::string> files = {
            folder.Write("phone/etc/a.xml", vibrator), folder.Write("watch/a.xml", vibrator),
            folder.Write("phone/b.xml", vibrator), folder.Write("c.xml", vibrator)};
    std::vector<std::string> args = {"lint"};
    args.insert(args.end(), files.begin(), files.end());
    const ToolRun run = RunVibdesc(args, folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Found(run, folder.path()),
              (std::vector<std::string>{"phone/b.xml: duplicate-type warning"}));
    // --device makes one device of all.
    args.insert(args.begin() + 1, "--device");
    // As one device, the first file's TYPE stands and the other three repeat it, whatever their
    // groups.
    EXPECT_EQ(Found(RunVibdesc(args, folder.path()), folder.path()).size(), 3u);
    // A file of two groups is refused, unless lint leaves it out.
    folder.Write("vibdesc.toml", "[lint.devices]\nphone = [\"phone/\"]\nall = [\"*.xml\"]\n");
    // phone/etc/a.xml matches both "phone/" and "*.xml": a pattern without a slash applies at any
    // depth.
    const ToolRun both = RunVibdesc({"lint", files[0]}, folder.path());
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "vibdesc lint: " + files[0] + ": is in two device groups, 'all' (" +
                                folder.path() + "/vibdesc.toml:3) and 'phone' (" + folder.path() +
                                "/vibdesc.toml:2)\n");
    folder.Write("vibdesc.toml",
                 "[lint]\nexclude = [\"etc\"]\n[lint.devices]\n"
                 "phone = [\"phone/\"]\nall = [\"*.xml\"]\n");
    // The file still matches both groups, but excluding its folder "etc" settles the matter first,
    // so the overlap is no error.
    EXPECT_EQ(RunVibdesc({"lint", files[0]}, folder.path()).status, 0);
}

TEST_F(LintConfig, ShowSettingsSaysWhereEachSettingCameFrom) {
    const ToolRun run =
            RunVibdesc({"lint", "--show-settings", "--enable=no-number", "a.xml"}, folder_.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The comparison is exact, spacing included: the origins line up two spaces behind the longest
    // setting, the disable line, so a longer value would shift them all.
    EXPECT_EQ(run.out,
              "# a.xml\n"
              "# configuration: " +
                      config_ +
                      "\n"
                      "# lint: checks it\n"
                      "# device group: none\n"
                      "\n"
                      "[lint]\n"
                      "enable = [\"no-number\"]           # the command line\n"
                      "disable = [\"unknown-attribute\"]  # " +
                      config_ +
                      ":2\n"
                      "min-severity = \"warning\"         # default\n"
                      "format = \"json\"                  # " +
                      config_ +
                      ":4\n"
                      "exclude = [\"old\"]                # " +
                      config_ +
                      ":3\n"
                      "\n"
                      "[lint.severity]\n"
                      "trailing-text = \"error\"          # " +
                      config_ +
                      ":7\n"
                      "\n"
                      "[lint.devices]\n"
                      "\n"
                      "[fmt]\n"
                      "width = 100                      # default\n"
                      "indent = 4                       # default\n");
    const ToolRun left = RunVibdesc({"lint", "--show-settings", "old/a.xml"}, folder_.path());
    // The leading newline and the closing one make this match a whole line of the output.
    EXPECT_NE(left.out.find("\n# lint: leaves it out (lint.exclude \"old\")\n"), std::string::npos)
            << left.out;
    // Settings can differ from file to file, and --show-settings accepts only one file at a time.
    EXPECT_EQ(RunVibdesc({"lint", "--show-settings", "a.xml", "old/a.xml"}, folder_.path()).status,
              2);
    // A refused configuration is said, not shown.
    folder_.Write("vibdesc.toml", "[lint]\nformat = 3\n");
    const ToolRun refused = RunVibdesc({"lint", "--show-settings", "a.xml"}, folder_.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find(config_ + ":2: lint.format must be one of"), std::string::npos)
            << refused.err;
}

// README's example configuration is one that lint takes, with every setting it names.
TEST(LintConfigReadme, TheExampleIsTaken) {
#if defined(__ANDROID__)
    GTEST_SKIP() << "README stays in the source tree";
#endif
    const std::string readme = ReadFile(README_PATH);
    const std::size_t section = readme.find("### A project's configuration: `vibdesc.toml`");
    ASSERT_NE(section, std::string::npos);
    // Searching from the heading on skips any toml block that stands earlier in the README.
    const std::size_t begin = readme.find("```toml\n", section);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = readme.find("```\n", begin + 8);
    const TempFolder folder;
    // The 8 is the length of the opening fence with its newline. With the fence at 100 and the
    // closing one at 400, this takes 292 characters from 108 on.
    folder.Write("vibdesc.toml", readme.substr(begin + 8, end - begin - 8));
    // The path has to fall into the example's phone group and outside its excludes for the
    // expectations below to hold.
    folder.Write("device/phone/etc/vibrators.xml", kFile);
    const ToolRun run = RunVibdesc({"lint", "--show-settings", "device/phone/etc/vibrators.xml"},
                                   folder.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // These strings repeat the README's example, so a change to those settings there has to be
    // made here too. They are looked for as substrings, which leaves spacing and origins
    // unchecked.
    for (const char* setting :
         {"disable = [\"missing-platform\"]", "trailing-text = \"error\"",
          "exclude = [\"third_party\", \"vendor/*/legacy.xml\"]", "# device group: phone\n"}) {
        EXPECT_NE(run.out.find(setting), std::string::npos) << setting << "\n" << run.out;
    }
}

}  // namespace
}  // namespace vibdesc_test
