/*
 * Finds, reads and applies the configuration of an input file. ConfigFinder::For picks the path,
 * by the user's choice or by FindConfig's walk up the folders, and hands it to ReadConfig unless
 * an unchanged copy is kept. ReadConfig parses the TOML and lets a Reader fill a separate Config
 * while it gathers faults; the caller gets that Config only if there are none. Afterwards
 * PatternMatches decides for ExcludedBy and DeviceGroupOf which patterns name the input, relative
 * to the configuration's absolute folder. ShowSettings puts the result back into TOML form with
 * each value's origin.
 */
#include "core/config.h"

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sstream>
#include <toml.hpp>
#include <utility>

#include "core/near_names.h"
#include "core/read_file.h"
#include "core/text.h"

namespace vibdesc {
namespace {

using Toml = toml::value;

// Both ends of these ranges are allowed values: Integer refuses what is below the low one or above
// the high one.
constexpr long kMinWidth = 20;
constexpr long kMaxWidth = 1000;
constexpr long kMinIndent = 1;
constexpr long kMaxIndent = 16;

// These lists decide which keys Unknown lets through, while Root, Lint and Fmt act on the names
// they spell out themselves. A new key needs both: listed here alone it is accepted without
// effect, handled there alone it is reported as unknown.
const std::vector<const char*> kTopKeys = {"lint", "fmt"};
const std::vector<const char*> kLintKeys = {"enable",  "disable",  "min-severity", "format",
                                            "exclude", "severity", "devices"};
const std::vector<const char*> kFmtKeys = {"width", "indent"};
const std::vector<const char*> kSeverities = {"warning", "error"};

// The article belongs to the text, since the result ends sentences such as "lint must be a table,
// not an integer".
std::string Kind(const Toml& value) {
    switch (value.type()) {
        case toml::value_t::boolean:
            return "a boolean";
        case toml::value_t::integer:
            return "an integer";
        case toml::value_t::floating:
            return "a float";
        case toml::value_t::string:
            return "a string";
        case toml::value_t::array:
            return "a list";
        case toml::value_t::table:
            return "a table";
        case toml::value_t::offset_datetime:
        case toml::value_t::local_datetime:
        case toml::value_t::local_date:
        case toml::value_t::local_time:
            return "a date or time";
        default:
            return "nothing";
    }
}

std::string Joined(const std::vector<const char*>& words) {
    std::string text;
    for (const char* word : words) text += (text.empty() ? "" : ", ") + std::string(word);
    return text;
}

// A value as TOML writes it: a basic string, escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // As a signed char, a byte from 0x80 up would be negative and pass for a control
        // character; unsigned, the bytes of UTF-8 letters go through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A key as TOML writes it: bare where it may be.
std::string Key(const std::string& key) {
    // An empty key has no bare form, and all_of is true for an empty range, so it is tested first.
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
    });
    return bare ? key : Quoted(key);
}

std::string List(const std::vector<std::string>& items) {
    std::string text = "[";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + Quoted(items[i]);
    return text + "]";
}

// toml11 words a syntax error over several lines, behind its own function's name: its first line
// says what is wrong.
std::string SyntaxMessage(const std::string& what) {
    std::string line = what.substr(0, what.find('\n'));
    const std::string tag = "[error] ";
    if (line.rfind(tag, 0) == 0) line.erase(0, tag.size());
    const std::size_t colon = line.find(": ");
    // The text before ": " is dropped only if it holds no space, as a function's name does:
    // "toml::parse: bad value" becomes "bad value", but "bad value: x" stays whole.
    if (colon != std::string::npos && line.find(' ') > colon) line.erase(0, colon + 2);
    return line;
}

// Splits a path or pattern into its names, leaving out empty ones and ".": "a//b/./c/" gives a, b,
// c. ".." is kept for AbsolutePath to resolve. A '/' at either end leaves no trace in the result,
// so PatternMatches looks for it in the pattern's own text.
std::vector<std::string> Segments(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (!part.empty() && part != ".") parts.push_back(part);
        begin = end + 1;
    }
    return parts;
}

// Walks the parsed TOML and fills `config`. A method that meets a bad value adds a fault and lets
// the walk go on, so one reading can report several. `config` may then be half filled, and
// ReadConfig must not hand it out while `faults` has entries. The first three members are
// references and must outlive the reader.
struct Reader {
    const std::string& path;
    const ConfigWords& words;
    Config& config;
    std::vector<std::pair<long, std::string>> faults;

    static long LineOf(const Toml& value) { return static_cast<long>(value.location().line()); }

    Origin From(const Toml& value) const { return {path, LineOf(value), false}; }

    void Fault(const Toml& at, std::string what) {
        faults.emplace_back(LineOf(at), std::move(what));
    }

    static bool Among(const std::string& word, const std::vector<const char*>& words) {
        return std::find_if(words.begin(), words.end(),
                            [&word](const char* w) { return word == w; }) != words.end();
    }

    // Each key of `table` (whose own name, "lint.", `prefix` is) that is none of `known`.
    void Unknown(const Toml& table, const std::string& prefix,
                 const std::vector<const char*>& known) {
        // An unknown key is a fault of its own; the loops in Root, Lint and Fmt then simply pass
        // over it.
        for (const auto& entry : table.as_table()) {
            const std::string& key = entry.first;
            if (Among(key, known)) continue;
            bool caseOnly = false;
            std::vector<std::string> meant;
            for (const char* name : MeantNames(key.c_str(), known, caseOnly)) {
                meant.push_back(prefix + name);
            }
            // `names` points into the strings of `meant`, so it is built once `meant` is complete:
            // a later push_back could move the strings and leave the pointers dangling.
            std::vector<const char*> names;
            for (const std::string& name : meant) names.push_back(name.c_str());
            // The prefix loses its dot here: "lint." gives "the keys of lint are ...", and the top
            // level, with no prefix, "the keys are lint, fmt".
            const std::string owner =
                    prefix.empty() ? "" : " of " + prefix.substr(0, prefix.size() - 1);
            Fault(entry.second,
                  "unknown key '" + OneLine(prefix + key) + "'" +
                          (names.empty() ? " (the keys" + owner + " are " + Joined(known) + ")"
                                         : "; did you mean " + Alternatives(names) + "?"));
        }
    }

    bool IsTable(const Toml& value, const std::string& key) {
        if (value.is_table()) return true;
        Fault(value, key + " must be a table, not " + Kind(value));
        return false;
    }

    // One of `words` ("'jsn' is not one of text, json; did you mean 'json'?").
    bool Word(const Toml& value, const std::string& key, const std::vector<const char*>& allowed,
              std::string& out) {
        if (!value.is_string()) {
            Fault(value, key + " must be one of " + Joined(allowed) + ", not " + Kind(value));
            return false;
        }
        const std::string& text = value.as_string().str;
        // The comparison is exact, so "Error" is refused for "error". `out` is written on success
        // alone.
        if (Among(text, allowed)) {
            out = text;
            return true;
        }
        bool caseOnly = false;
        const std::vector<const char*> meant = MeantNames(text.c_str(), allowed, caseOnly);
        Fault(value, key + ": '" + OneLine(text) + "' is not one of " + Joined(allowed) +
                             (meant.empty() ? "" : "; did you mean " + Alternatives(meant) + "?"));
        return false;
    }

    // Goes through the whole list even after a bad item, to report each one. Items that are not
    // strings are left out of `out`, so its indices agree with the array's only when this returns
    // true; Checks and Patterns rely on that to find the line of a name.
    bool Strings(const Toml& value, const std::string& key, const char* what,
                 std::vector<std::string>& out) {
        if (!value.is_array()) {
            Fault(value, key + " must be a list of " + what + ", not " + Kind(value));
            return false;
        }
        bool good = true;
        for (const Toml& item : value.as_array()) {
            if (!item.is_string()) {
                Fault(item, key + " must be a list of " + what + ", and holds " + Kind(item));
                good = false;
            } else {
                out.push_back(item.as_string().str);
            }
        }
        return good;
    }

    // Takes the value to blame apart from the name, because in lint.severity the name is a key and
    // the line comes from the value beside it.
    bool CheckName(const Toml& at, const std::string& key, const std::string& name) {
        if (Among(name, words.checks)) return true;
        bool caseOnly = false;
        const std::vector<const char*> meant = MeantNames(name.c_str(), words.checks, caseOnly);
        Fault(at, key + ": no check is named '" + OneLine(name) + "'" +
                          (meant.empty() ? " ('vibdesc lint --list-checks' lists them)"
                                         : "; did you mean " + Alternatives(meant) + "?"));
        return false;
    }

    // Sets the setting as a whole or not at all: one unknown name leaves the default in place, and
    // the fault gets the file refused anyway.
    void Checks(const Toml& value, const std::string& key,
                Setting<std::vector<std::string>>& setting) {
        std::vector<std::string> names;
        if (!Strings(value, key, "check names", names)) return;
        bool good = true;
        const auto& items = value.as_array();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // CheckName stands before `good`, since the other order would short-circuit after the
            // first unknown name and leave the later ones unreported.
            good = CheckName(items[i], key, names[i]) && good;
        }
        if (good) setting = {names, From(value)};
    }

    // Works on a list of its own and moves it to `out` at the end, so a refused list leaves `out`
    // as it was.
    bool Patterns(const Toml& value, const std::string& key, std::vector<std::string>& out) {
        std::vector<std::string> patterns;
        if (!Strings(value, key, "patterns", patterns)) return false;
        const auto& items = value.as_array();
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            // A pattern of no name at all ("", "/", "./") would match every file.
            if (Segments(patterns[i]).empty()) {
                Fault(items[i], key + ": the pattern " + Quoted(patterns[i]) + " names no file");
                return false;
            }
        }
        out = std::move(patterns);
        return true;
    }

    // Takes an integer from `low` to `high`, both included. With 20 to 1000, width = 19 gives
    // "fmt.width: 19 is not from 20 to 1000". A float such as 80.0 is refused by its type, not
    // converted.
    void Integer(const Toml& value, const std::string& key, long low, long high,
                 Setting<long>& setting) {
        if (!value.is_integer()) {
            Fault(value, key + " must be an integer from " + std::to_string(low) + " to " +
                                 std::to_string(high) + ", not " + Kind(value));
            return;
        }
        const auto number = value.as_integer();
        if (number < low || number > high) {
            Fault(value, key + ": " + std::to_string(number) + " is not from " +
                                 std::to_string(low) + " to " + std::to_string(high));
            return;
        }
        // The range test came first, in TOML's own integer type, so the cast to long cannot change
        // the number.
        setting = {static_cast<long>(number), From(value)};
    }

    void Lint(const Toml& lint) {
        Unknown(lint, "lint.", kLintKeys);
        for (const auto& [key, value] : lint.as_table()) {
            const std::string name = "lint." + key;
            if (key == "enable") Checks(value, name, config.enable);
            if (key == "disable") Checks(value, name, config.disable);
            if (key == "min-severity") {
                std::string word;
                if (Word(value, name, kSeverities, word)) config.minSeverity = {word, From(value)};
            }
            if (key == "format") {
                std::string word;
                if (Word(value, name, words.formats, word)) config.format = {word, From(value)};
            }
            if (key == "exclude") {
                std::vector<std::string> patterns;
                if (Patterns(value, name, patterns)) config.exclude = {patterns, From(value)};
            }
            if (key == "severity" && IsTable(value, name)) {
                for (const auto& [check, level] : value.as_table()) {
                    std::string word;
                    // The key is a check's name and the value its severity. For an unknown check
                    // the && skips the severity, so the entry yields one fault, not two.
                    if (CheckName(level, name, check) &&
                        Word(level, name + "." + check, kSeverities, word)) {
                        config.severity[check] = {word, From(level)};
                    }
                }
            }
            if (key == "devices" && IsTable(value, name)) {
                for (const auto& [group, patterns] : value.as_table()) {
                    // A group's name is the user's choice and is checked against no list. The
                    // origin is the line of its pattern list, which DeviceGroupOf cites when two
                    // groups claim one file.
                    DeviceGroup device{{}, From(patterns)};
                    if (Patterns(patterns, name + "." + Key(group), device.patterns)) {
                        config.devices[group] = std::move(device);
                    }
                }
            }
        }
    }

    void Fmt(const Toml& fmt) {
        Unknown(fmt, "fmt.", kFmtKeys);
        for (const auto& [key, value] : fmt.as_table()) {
            if (key == "width") Integer(value, "fmt.width", kMinWidth, kMaxWidth, config.width);
            if (key == "indent") {
                Integer(value, "fmt.indent", kMinIndent, kMaxIndent, config.indent);
            }
        }
    }

    // A table that is absent is no fault: its settings keep the defaults that Config starts with.
    // One of the wrong type ("lint = 3") is reported by IsTable and not entered.
    void Root(const Toml& root) {
        Unknown(root, "", kTopKeys);
        for (const auto& [key, value] : root.as_table()) {
            if (key == "lint" && IsTable(value, "lint")) Lint(value);
            if (key == "fmt" && IsTable(value, "fmt")) Fmt(value);
        }
    }
};

// Expects an absolute path with no '/' at its end, as AbsolutePath returns it. "/a/b" gives "/a"
// and "/a" gives "/"; the root is its own folder, so a loop that climbs must stop there itself.
std::string FolderOf(const std::string& absolute) {
    const std::size_t slash = absolute.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : absolute.substr(0, slash);
}

// Whether the pattern's names from `p` match the path's from `n`, the pattern ending anywhere (it
// then names a folder that the file lies in) or, for `folderOnly`, before the file's own name.
bool MatchFrom(const std::vector<std::string>& pattern, std::size_t p,
               const std::vector<std::string>& path, std::size_t n, bool folderOnly) {
    // With "src/gen/" and the path src, gen, a.txt the pattern ends at n = 2 of 3 names, so gen is
    // a folder and it matches. With the path src, gen, n equals the size: gen is the file itself,
    // which `folderOnly` rules out.
    if (p == pattern.size()) return !folderOnly || n < path.size();
    if (pattern[p] == "**") {
        for (std::size_t k = n; k <= path.size(); ++k) {
            if (MatchFrom(pattern, p + 1, path, k, folderOnly)) return true;
        }
        return false;
    }
    if (n == path.size()) return false;
    // fnmatch sees one name at a time, which keeps '*' and '?' from crossing a '/'. With no flags
    // set, '*' also matches a name that begins with a dot.
    return ::fnmatch(pattern[p].c_str(), path[n].c_str(), 0) == 0 &&
           MatchFrom(pattern, p + 1, path, n + 1, folderOnly);
}

long long Nanoseconds(const struct timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec;
}

}  // namespace

std::string Said(const Origin& origin) {
    // The command line leaves `file` empty, as a default does, so its flag has to be tested first.
    if (origin.commandLine) return "the command line";
    if (origin.file.empty()) return "default";
    return origin.file + ":" + std::to_string(origin.line);
}

bool ReadConfig(const std::string& path, const ConfigWords& words, Config& config,
                std::vector<std::string>& errors) {
    // Resetting first means that each way of failing below leaves the defaults. `errors` is added
    // to, not cleared.
    config = Config();
    struct stat info {};
    std::string text;
    std::string ioError;
    if (::stat(path.c_str(), &info) != 0) {
        errors.push_back(path + ": " + (errno == ENOENT ? "no such file" : std::strerror(errno)));
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        errors.push_back(path + ": is a directory");
        return false;
    }
    if (!ReadFileBytes(path, text, ioError)) {
        errors.push_back(path + ": " + ioError);
        return false;
    }
    // The settings go into a Config of their own, so that a file with a fault in its last line
    // does not leave the caller with the values read before it.
    Config read;
    read.path = path;
    // The folder is made absolute even for a relative --config, because PatternMatches compares it
    // with the beginning of absolute paths. `path` stays as given, for the messages.
    read.folder = FolderOf(AbsolutePath(path));
    Reader reader{path, words, read, {}};
    try {
        std::istringstream in(text);
        const Toml root = toml::parse(in, path);
        reader.Root(root);
    } catch (const toml::exception& error) {
        reader.faults.emplace_back(static_cast<long>(error.location().line()),
                                   SyntaxMessage(error.what()));
    } catch (const std::exception& error) {
        errors.push_back(path + ": cannot be read: " + error.what());
        return false;
    }
    if (reader.faults.empty()) {
        config = std::move(read);
        return true;
    }
    // A table need not yield its keys in file order, so the faults are sorted by line. The sort is
    // stable, keeping faults of one line in the order they were found.
    std::stable_sort(reader.faults.begin(), reader.faults.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [line, what] : reader.faults) {
        errors.push_back(path + ":" + std::to_string(line) + ": " + what);
    }
    return false;
}

std::string AbsolutePath(const std::string& path) {
    std::string full = path;
    if (path.empty() || path[0] != '/') {
        // With a null buffer getcwd allocates the text by malloc, hence std::free as the deleter.
        // If it fails, the path is taken from the root.
        const std::unique_ptr<char, decltype(&std::free)> here(::getcwd(nullptr, 0), &std::free);
        full = std::string(here ? here.get() : "") + "/" + path;
    }
    std::vector<std::string> kept;
    for (const std::string& part : Segments(full)) {
        if (part != "..") {
            kept.push_back(part);
        } else if (!kept.empty()) {
            kept.pop_back();
        }
    }
    std::string out;
    for (const std::string& part : kept) out += "/" + part;
    return out.empty() ? "/" : out;
}

// Climbs from the input's folder to the root and returns the first hit: for /a/b/c it tries /a/b,
// /a and then /. Standard input has no folder, so the current one itself is where its search
// begins.
std::string FindConfig(const std::string& input) {
    std::string folder =
            input.empty() || input == "-" ? AbsolutePath(".") : FolderOf(AbsolutePath(input));
    for (;;) {
        const std::string candidate = (folder == "/" ? "" : folder) + "/" + kConfigName;
        struct stat info {};
        // Whatever stat finds under that name ends the search; if it is a folder, ReadConfig is
        // what refuses it.
        if (::stat(candidate.c_str(), &info) == 0) return candidate;
        // The root is tried before this test and must end the loop, since FolderOf("/") is "/"
        // again.
        if (folder == "/") return "";
        folder = FolderOf(folder);
    }
}

bool PatternMatches(const Config& config, const std::string& pattern, const std::string& input) {
    if (input.empty() || input == "-") return false;
    const std::string absolute = AbsolutePath(input);
    // The '/' at the end keeps a neighbour out: with the folder /p/q, the file /p/qr/x does not
    // begin with "/p/q/".
    const std::string base = config.folder == "/" ? "/" : config.folder + "/";
    // A file outside the configuration's folder, as --config allows, has no path relative to it,
    // so its own name is all that patterns can match.
    const std::vector<std::string> path =
            absolute.rfind(base, 0) == 0 ? Segments(absolute.substr(base.size()))
                                         : std::vector<std::string>{Segments(absolute).back()};
    const std::vector<std::string> names = Segments(pattern);
    if (names.empty()) return false;
    const bool folderOnly = pattern.back() == '/';
    const std::size_t last = pattern.find_last_not_of('/');
    // True if the first '/' is at the end or there is none (npos is the largest value). "build/"
    // has its last other character at 4 and its '/' at 5, so it is matched name by name.
    // "src/gen/" has 6 and 3, and "/main" 4 and 0, so these are matched from the configuration's
    // folder on.
    if (pattern.find('/') >= last) {
        // The last name is the file's own, so a pattern for folders leaves it out of the search.
        const std::size_t end = folderOnly ? path.size() - 1 : path.size();
        return std::any_of(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(end),
                           [&](const std::string& name) {
                               return ::fnmatch(names.front().c_str(), name.c_str(), 0) == 0;
                           });
    }
    return MatchFrom(names, 0, path, 0, folderOnly);
}

// The patterns are tried in list order, and the first that matches is the one reported.
std::string ExcludedBy(const Config& config, const std::string& input) {
    for (const std::string& pattern : config.exclude.value) {
        if (PatternMatches(config, pattern, input)) return pattern;
    }
    return "";
}

// Goes on after the first match, since a second group is what makes the answer an error; several
// matching patterns within one group are fine. On false, `group` still holds the first group
// found, so a caller must look at the result or at `error` before using it.
bool DeviceGroupOf(const Config& config, const std::string& input, std::string& group,
                   std::string& error) {
    group.clear();
    for (const auto& [name, device] : config.devices) {
        const bool member =
                std::any_of(device.patterns.begin(), device.patterns.end(),
                            [&](const std::string& p) { return PatternMatches(config, p, input); });
        if (!member) continue;
        if (!group.empty()) {
            error = "is in two device groups, '" + OneLine(group) + "' (" +
                    Said(config.devices.at(group).from) + ") and '" + OneLine(name) + "' (" +
                    Said(device.from) + ")";
            return false;
        }
        group = name;
    }
    return true;
}

// --no-config goes before --config, and without either the file is searched for anew on each call,
// so one that appears in a nearer folder is noticed. The file found is read again only if its
// stamp has changed.
ConfigLookup ConfigFinder::For(const std::string& input) {
    const std::string path = choice_.none            ? ""
                             : !choice_.file.empty() ? choice_.file
                                                     : FindConfig(input);
    if (path.empty()) return ConfigLookup();
    struct stat info {};
    Stamp stamp;
    if (::stat(path.c_str(), &info) == 0) {
        // The stamp is taken before the file is read. If the file changes in between, the kept
        // stamp is the older one, and the next call sees a difference and reads again.
        stamp = {info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_ctim),
                 Nanoseconds(info.st_mtim)};
        const auto found = read_.find(path);
        if (found != read_.end() && found->second.stamp == stamp) return found->second.lookup;
    }
    ConfigLookup lookup;
    ReadConfig(path, words_, lookup.config, lookup.errors);
    // A size of -1 means that stat failed, so there is no stamp to compare later and nothing is
    // kept. A refused file is kept with its errors, so they come back on each call until the file
    // changes.
    if (stamp.size >= 0) read_[path] = {stamp, lookup};
    return lookup;
}

std::string ShowSettings(const Config& config, const std::string& input) {
    // The lines are collected before any is written, because the column of the origins depends on
    // the longest of them.
    std::vector<std::pair<std::string, std::string>> lines;  // text, and where it came from
    const auto line = [&](const std::string& key, const std::string& value, const Origin& from) {
        lines.emplace_back(key + " = " + value, Said(from));
    };
    // An empty second text marks a table header. Said returns no empty text, so a setting cannot
    // be taken for one.
    const auto header = [&](const std::string& table) { lines.emplace_back(table, ""); };
    header("[lint]");
    line("enable", List(config.enable.value), config.enable.from);
    line("disable", List(config.disable.value), config.disable.from);
    line("min-severity", Quoted(config.minSeverity.value), config.minSeverity.from);
    line("format", Quoted(config.format.value), config.format.from);
    line("exclude", List(config.exclude.value), config.exclude.from);
    header("[lint.severity]");
    for (const auto& [check, level] : config.severity) line(check, Quoted(level.value), level.from);
    header("[lint.devices]");
    for (const auto& [name, device] : config.devices) {
        // Group names are free text, so Key puts quotes around those that TOML does not allow
        // bare.
        line(Key(name), List(device.patterns), device.from);
    }
    header("[fmt]");
    line("width", std::to_string(config.width.value), config.width.from);
    line("indent", std::to_string(config.indent.value), config.indent.from);

    std::size_t width = 0;
    for (const auto& l : lines) width = std::max(width, l.first.size());
    const std::string excluded = ExcludedBy(config, input);
    std::string group;
    std::string groupError;
    // The result is not needed: `groupError` is empty unless two groups match, and it is tested
    // before `group` below.
    DeviceGroupOf(config, input, group, groupError);
    std::string out = "# " + OneLine(DisplayName(input)) + "\n# configuration: " +
                      (config.path.empty() ? "none" : OneLine(config.path)) + "\n# lint: " +
                      (excluded.empty() ? "checks it"
                                        : "leaves it out (lint.exclude " + Quoted(excluded) + ")") +
                      "\n# device group: " +
                      (!groupError.empty() ? groupError
                       : group.empty()     ? "none"
                                           : OneLine(group)) +
                      "\n";
    for (const auto& [text, from] : lines) {
        if (from.empty()) {
            out += "\n" + text + "\n";
        } else {
            // `width` is the longest text, so the subtraction cannot go below zero and at least
            // two spaces remain: with a width of 20, a text of 12 gets 10.
            out += text + std::string(width - text.size() + 2, ' ') + "# " + OneLine(from) + "\n";
        }
    }
    return out;
}

}  // namespace vibdesc
