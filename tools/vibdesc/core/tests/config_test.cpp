// The project's configuration, vibdesc.toml: read whole or refused whole, found from a file's
// folder upwards, its patterns, and read again when it changes.
#include "core/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_tool.h"

namespace vibdesc {
namespace {

using vibdesc_test::TempFolder;

// The first list holds the check names that enable, disable and lint.severity may use, the second
// the words lint.format may be. A refused format names the second list in this order, so
// reordering it changes an expected message below.
const ConfigWords kWords = {
        {"no-number", "trailing-text", "missing-platform", "unknown-attribute", "magnitude-lost"},
        {"text", "json", "sarif", "github"}};

// The settings read are dropped. The result must be true exactly when no error is listed, and as
// this is an EXPECT, the caller still gets the list to compare.
std::vector<std::string> Errors(const std::string& path) {
    Config config;
    std::vector<std::string> errors;
    const bool read = ReadConfig(path, kWords, config, errors);
    EXPECT_EQ(read, errors.empty());
    return errors;
}

TEST(Config, ReadsEverySettingWithItsLine) {
    const TempFolder folder;
    const std::string path = folder.Write("vibdesc.toml", R"(# the project's settings
[lint]
enable = ["no-number", "trailing-text"]
disable = ["missing-platform"]
min-severity = "error"
format = "json"
exclude = ["old", "vendor/*/legacy.xml"]

[lint.severity]
trailing-text = "error"
no-number = "warning"

[lint.devices]
phone = ["phone/**/*.xml"]
"my watch" = [
    "watch/*.xml",
]

[fmt]
width = 80
indent = 2
)");
    Config config;
    std::vector<std::string> errors;
    // errors.front() is evaluated only when the read fails, and then needs at least one error in
    // the list: a refusal without an error would be undefined behaviour here.
    ASSERT_TRUE(ReadConfig(path, kWords, config, errors)) << errors.front();
    EXPECT_EQ(config.path, path);
    EXPECT_EQ(config.folder, folder.path());
    EXPECT_EQ(config.enable.value, (std::vector<std::string>{"no-number", "trailing-text"}));
    EXPECT_EQ(config.disable.value, (std::vector<std::string>{"missing-platform"}));
    EXPECT_EQ(config.minSeverity.value, "error");
    EXPECT_EQ(config.format.value, "json");
    EXPECT_EQ(config.exclude.value, (std::vector<std::string>{"old", "vendor/*/legacy.xml"}));
    // The size is asserted before any lookup by name, so it counts what the read stored, whatever
    // a lookup with [] might add.
    ASSERT_EQ(config.severity.size(), 2u);
    EXPECT_EQ(config.severity["trailing-text"].value, "error");
    EXPECT_EQ(config.severity["no-number"].value, "warning");
    ASSERT_EQ(config.devices.size(), 2u);
    EXPECT_EQ(config.devices["my watch"].patterns, (std::vector<std::string>{"watch/*.xml"}));
    EXPECT_EQ(config.width.value, 80);
    EXPECT_EQ(config.indent.value, 2);
    // The rows refer into config instead of copying from it, so they are good only until config is
    // read into again further down.
    const struct {
        const Origin& from;
        // Counted from 1, at the line where the key stands: "my watch" opens its list on 15,
        // though its only pattern is on 16.
        long line;
    } origins[] = {
            {config.enable.from, 3},
            {config.disable.from, 4},
            {config.minSeverity.from, 5},
            {config.format.from, 6},
            {config.exclude.from, 7},
            {config.severity["trailing-text"].from, 10},
            {config.devices["phone"].from, 14},
            {config.devices["my watch"].from, 15},
            {config.width.from, 20},
            {config.indent.from, 21},
    };
    for (const auto& o : origins) {
        EXPECT_EQ(Said(o.from), path + ":" + std::to_string(o.line));
    }
    // A file of CR LF line ends behind a byte order mark, as an editor on Windows writes one.
    const TempFolder windows;
    const std::string crlf =
            windows.Write("vibdesc.toml", "\xEF\xBB\xBF[lint]\r\n\r\n[fmt]\r\nwidth = 80\r\n");
    ASSERT_TRUE(ReadConfig(crlf, kWords, config, errors)) << errors.front();
    EXPECT_EQ(Said(config.width.from), crlf + ":4");
    // What is not set is the default, and says so.
    const TempFolder empty;
    // config still holds the width of 80 from the read before and is passed in again on purpose: a
    // read must put back the default of 100, not leave what an earlier file set.
    ASSERT_TRUE(ReadConfig(empty.Write("vibdesc.toml", ""), kWords, config, errors));
    EXPECT_EQ(config.format.value, "text");
    EXPECT_EQ(Said(config.format.from), "default");
    EXPECT_EQ(config.width.value, 100);
    EXPECT_EQ(config.indent.value, 4);
}

// Every fault is named with its line, the near miss where there is one; and a configuration with
// any fault gives none of its settings, not even the good ones.
TEST(Config, IsRefusedWholeWithEachFaultsLine) {
    // Lines are counted by the \n in text, across the joined literals: in the first row five of
    // them come before widht, hence 6. The errors are compared in order, and each row lists its
    // own by rising line. A syntax error or a doubled key gives just the parser's one message.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> errors;  // behind "PATH:"
    } cases[] = {
            {"unknown keys",
             "[lint]\nformat = \"json\"\ndisabel = [\"no-number\"]\nmin_severity = \"error\"\n"
             "[fmt]\nwidht = 80\n[lnt]\n",
             {"3: unknown key 'lint.disabel'; did you mean 'lint.disable'?",
              "4: unknown key 'lint.min_severity'; did you mean 'lint.min-severity'?",
              "6: unknown key 'fmt.widht'; did you mean 'fmt.width'?",
              "7: unknown key 'lnt' (the keys are lint, fmt)"}},
            {"a key of no near miss",
             "[lint]\ncolour = \"always\"\n",
             {"2: unknown key 'lint.colour' (the keys of lint are enable, disable, min-severity, "
              "format, exclude, severity, devices)"}},
            {"check names",
             "[lint]\ndisable = [\"no-numbr\", \"trailing-text\",\n  \"bogus\"]\n"
             "[lint.severity]\nmagnitude-lots = \"error\"\n",
             {"2: lint.disable: no check is named 'no-numbr'; did you mean 'no-number'?",
              "3: lint.disable: no check is named 'bogus' ('vibdesc lint --list-checks' lists "
              "them)",
              "5: lint.severity: no check is named 'magnitude-lots'; did you mean "
              "'magnitude-lost'?"}},
            {"words",
             "[lint]\nformat = \"jsonn\"\nmin-severity = \"fatal\"\n[lint.severity]\n"
             "no-number = \"Error\"\n",
             {"2: lint.format: 'jsonn' is not one of text, json, sarif, github; did you mean "
              "'json'?",
              "3: lint.min-severity: 'fatal' is not one of warning, error",
              "5: lint.severity.no-number: 'Error' is not one of warning, error; did you mean "
              "'error'?"}},
            {"kinds",
             "lint = 3\n[fmt]\nwidth = \"80\"\nindent = 2.5\n",
             {"1: lint must be a table, not an integer",
              "3: fmt.width must be an integer from 20 to 1000, not a string",
              "4: fmt.indent must be an integer from 1 to 16, not a float"}},
            {"lists",
             "[lint]\nenable = \"no-number\"\nexclude = [\"old\", 3]\n[lint.devices]\n"
             "phone = \"phone/*.xml\"\nwatch = [\"\"]\n",
             {"2: lint.enable must be a list of check names, not a string",
              "3: lint.exclude must be a list of patterns, and holds an integer",
              "5: lint.devices.phone must be a list of patterns, not a string",
              "6: lint.devices.watch: the pattern \"\" names no file"}},
            {"ranges",
             "[fmt]\nwidth = 19\nindent = 17\n",
             {"2: fmt.width: 19 is not from 20 to 1000", "3: fmt.indent: 17 is not from 1 to 16"}},
            {"a syntax error",
             "[lint]\nformat = \"json\"\ndisable = [\"no-number\" \"x\"]\n",
             {"3: missing array separator `,` after a value"}},
            {"a key twice",
             "[fmt]\nwidth = 80\nwidth = 90\n",
             {"3: value (\"width\") already exists."}},
    };
    for (const auto& c : cases) {
        // Names the row in every failure below, which would otherwise show only the shared line of
        // the loop.
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const std::string path = folder.Write("vibdesc.toml", c.text);
        Config config;
        std::vector<std::string> errors;
        EXPECT_FALSE(ReadConfig(path, kWords, config, errors));
        std::vector<std::string> expected;
        for (const std::string& e : c.errors) expected.push_back(path + ":" + e);
        EXPECT_EQ(errors, expected);
        // An empty path is how a Config says that no file stands behind it; a refused file leaves
        // it so, although its path is known.
        EXPECT_EQ(config.path, "");
        // The rows that test this are those with a good setting beside a bad one: "unknown keys"
        // sets format to json, "a key twice" has a first width of 80, and "check names" disables
        // the valid trailing-text. None of these may come through.
        EXPECT_EQ(config.format.value, "text");
        EXPECT_EQ(config.width.value, 100);
        EXPECT_TRUE(config.disable.value.empty());
    }
    const TempFolder folder;
    // A file that can't be read as a configuration has no line to blame, so the message follows
    // the path directly. Naming a missing file is an error here, whereas a search that finds none
    // is not.
    EXPECT_EQ(Errors(folder.path() + "/none.toml"),
              std::vector<std::string>{folder.path() + "/none.toml: no such file"});
    EXPECT_EQ(Errors(folder.path()), std::vector<std::string>{folder.path() + ": is a directory"});
}

TEST(Config, IsFoundInTheFilesFolderOrTheNearestAbove) {
    const TempFolder folder;
    const std::string top = folder.Write("project/vibdesc.toml", "");
    const std::string file = folder.Write("project/vendor/etc/vibrators.xml", "");
    // The search starts in project/vendor/etc, goes on to vendor and ends at project, where the
    // file is. Its being empty doesn't matter.
    EXPECT_EQ(FindConfig(file), top);
    const std::string nearer = folder.Write("project/vendor/vibdesc.toml", "");
    // The same question gets another answer once a nearer file exists, so the result can't be one
    // remembered from the call above.
    EXPECT_EQ(FindConfig(file), nearer);
    // The ".." parts are resolved before the search: this names project/other.xml, so vendor is
    // never entered and its nearer file doesn't count. The XML file itself needn't exist.
    EXPECT_EQ(FindConfig(folder.path() + "/project/vendor/etc/../../other.xml"), top);
    EXPECT_EQ(FindConfig(folder.path() + "/project/./x.xml"), top);

    // A relative name and standard input are taken from the current folder.
    char* here = ::getcwd(nullptr, 0);
    // The current folder belongs to the whole process, so the three answers are only stored while
    // it is changed, and it is restored before any of them is compared.
    ASSERT_EQ(::chdir((folder.path() + "/project/vendor/etc").c_str()), 0);
    const std::string relative = FindConfig("vibrators.xml");
    const std::string up = FindConfig("../../x.xml");
    const std::string standardInput = FindConfig("-");
    ASSERT_EQ(::chdir(here), 0);
    // getcwd allocated this buffer, as it does on Linux when given a null one, and it has to last
    // until the chdir back has used it.
    std::free(here);
    EXPECT_EQ(relative, nearer);
    // From project/vendor/etc, two steps up is project, so vendor's file is passed by here too.
    EXPECT_EQ(up, top);
    EXPECT_EQ(standardInput, nearer);
}

TEST(Config, PatternsNameFilesAndFoldersFromTheConfigurationsFolder) {
    Config config;
    config.folder = "/repo";
    const struct {
        const char* pattern;
        const char* input;
        bool matches;
    } cases[] = {
            // No '/' (or one at the end, for folders alone): a file's name, or any folder's it
            // lies in, below the configuration.
            {"*.xml", "/repo/a/b/vibrators.xml", true},
            {"legacy", "/repo/vendor/legacy/etc/v.xml", true},
            {"legacy", "/repo/vendor/legacy-2/v.xml", false},
            {"repo", "/repo/v.xml", false},
            {"v?.xml", "/repo/v1.xml", true},
            // '/': the path from the configuration's folder, or a folder at its start.
            {"vendor/*.xml", "/repo/vendor/v.xml", true},
            {"vendor/*.xml", "/repo/vendor/etc/v.xml", false},
            {"vendor", "/repo/vendor/etc/v.xml", true},
            {"vendor/etc", "/repo/vendor/etc/v.xml", true},
            {"etc/", "/repo/vendor/etc/v.xml", true},
            {"v.xml/", "/repo/vendor/etc/v.xml", false},
            {"vendor/etc/", "/repo/vendor/etc/v.xml", true},
            {"vendor/etc/v.xml/", "/repo/vendor/etc/v.xml", false},
            {"/etc/v.xml", "/repo/vendor/etc/v.xml", false},
            {"vendor/**/v.xml", "/repo/vendor/v.xml", true},
            {"vendor/**/v.xml", "/repo/vendor/a/b/v.xml", true},
            {"**/etc/*.xml", "/repo/vendor/etc/v.xml", true},
            {"./vendor/etc/v.xml", "/repo/vendor/etc/v.xml", true},
            {"vendor/etc/v.xml", "/repo/vendor/../vendor/etc/v.xml", true},
            {"[vw]*.xml", "/repo/w.xml", true},
            // Outside the configuration's folder only the file's own name can match.
            {"*.xml", "/elsewhere/v.xml", true},
            {"elsewhere", "/elsewhere/v.xml", false},
            {"elsewhere/v.xml", "/elsewhere/v.xml", false},
            {"*.xml", "-", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatternMatches(config, c.pattern, c.input), c.matches)
                << c.pattern << " " << c.input;
    }
}

TEST(Config, AFileInTwoDeviceGroupsIsRefused) {
    const TempFolder folder;
    const std::string path = folder.Write("vibdesc.toml",
                                          "[lint.devices]\nphone = [\"phone/*.xml\"]\n"
                                          "both = [\"*.xml\"]\n");
    Config config;
    std::vector<std::string> errors;
    // Overlapping groups are no fault of the file as such. The clash shows only when a file that
    // lies in both is asked about.
    ASSERT_TRUE(ReadConfig(path, kWords, config, errors));
    std::string group;
    std::string error;
    EXPECT_TRUE(DeviceGroupOf(config, folder.path() + "/watch.xml", group, error));
    EXPECT_EQ(group, "both");
    EXPECT_FALSE(DeviceGroupOf(config, folder.path() + "/phone/a.xml", group, error));
    // The groups come by name, 'both' before 'phone', although phone is written first; each
    // carries the place of its own key.
    EXPECT_EQ(error,
              "is in two device groups, 'both' (" + path + ":3) and 'phone' (" + path + ":2)");
}

// The language server asks on every check: the file is read again once it changed, even to the
// same size, and a fault, or its mending, shows at once.
TEST(Config, TheFinderReadsAChangedFileAgain) {
    const TempFolder folder;
    const std::string file = folder.Write("vibrators.xml", "");
    ConfigFinder finder(ConfigChoice(), kWords);
    // No configuration is there yet, which is no error. This holds only while no folder above the
    // temporary one has a vibdesc.toml.
    EXPECT_EQ(finder.For(file).config.path, "");
    folder.Write("vibdesc.toml", "[fmt]\nwidth = 80\n");
    EXPECT_EQ(finder.For(file).config.width.value, 80);
    // Asked again with the file unchanged, the answer must stay the same.
    EXPECT_EQ(finder.For(file).config.width.value, 80);
    // 80 becomes 90, so the file keeps its length and its size can't give the change away.
    folder.Write("vibdesc.toml", "[fmt]\nwidth = 90\n");
    EXPECT_EQ(finder.For(file).config.width.value, 90);
    folder.Write("vibdesc.toml", "[fmt]\nwidht = 90\n");
    const ConfigLookup broken = finder.For(file);
    EXPECT_EQ(broken.errors.size(), 1u);
    // A broken file falls back to the default of 100, not to the 90 that was last read well.
    EXPECT_EQ(broken.config.width.value, 100);
    ::unlink((folder.path() + "/vibdesc.toml").c_str());
    // Removing the file clears the fault as well: the answer is again that of a folder without a
    // configuration.
    const ConfigLookup gone = finder.For(file);
    EXPECT_TRUE(gone.errors.empty());
    EXPECT_EQ(gone.config.path, "");

    // --no-config reads none; --config FILE the one named, for every file.
    folder.Write("vibdesc.toml", "[fmt]\nwidth = 80\n");
    ConfigFinder none(ConfigChoice{"", true}, kWords);
    // The vibdesc.toml just written beside the file would be found by a search, so an empty path
    // shows that none was made.
    EXPECT_EQ(none.For(file).config.path, "");
    const std::string other = folder.Write("other/settings.toml", "[fmt]\nindent = 2\n");
    ConfigFinder named(ConfigChoice{other, false}, kWords);
    EXPECT_EQ(named.For(file).config.indent.value, 2);
    EXPECT_EQ(named.For("-").config.indent.value, 2);
    // The folder is that of the named file, not of the file asked about, and patterns are taken
    // from there.
    EXPECT_EQ(named.For(file).config.folder, folder.path() + "/other");
}

}  // namespace
}  // namespace vibdesc
