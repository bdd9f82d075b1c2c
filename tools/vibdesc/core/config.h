// A project's configuration, vibdesc.toml: the settings that lint, fmt and the language server
// would otherwise need on every command line. The file that applies to an input is the one in
// its folder or the nearest folder above it; `--config FILE` names one for every input, and
// `--no-config` reads none. A file is read whole or refused whole: a key that is not known, or a
// value of the wrong kind, refuses it with its line and, where a known key is a letter or two
// away, "did you mean". Each setting keeps where it came from, for `lint --show-settings`.
#ifndef VIBDESC_CORE_CONFIG_H
#define VIBDESC_CORE_CONFIG_H

#include <sys/types.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vibdesc {

inline constexpr char kConfigName[] = "vibdesc.toml";

// fmt's layout when nothing is configured.
inline constexpr long kDefaultFmtIndent = 4;
inline constexpr long kDefaultFmtWidth = 100;

// Where a setting's value came from.
struct Origin {
    std::string file;  // the configuration that set it; empty for a default or the command line
    long line = 0;
    bool commandLine = false;
};

// "default", "the command line", "path:line".
std::string Said(const Origin& origin);

template <typename Value>
struct Setting {
    Value value{};
    Origin from;
};

// Files that are read together as one device's, as `lint --device` reads all that it is given.
struct DeviceGroup {
    std::vector<std::string> patterns;
    Origin from;
};

struct Config {
    std::string path;    // the file the settings come from; empty when none applies
    std::string folder;  // the folder its patterns are taken from
    // lint
    Setting<std::vector<std::string>> enable;
    Setting<std::vector<std::string>> disable;
    Setting<std::string> minSeverity{"warning", {}};
    Setting<std::string> format{"text", {}};
    std::map<std::string, Setting<std::string>> severity;  // by check
    Setting<std::vector<std::string>> exclude;
    std::map<std::string, DeviceGroup> devices;  // by name
    // fmt
    Setting<long> width{kDefaultFmtWidth, {}};
    Setting<long> indent{kDefaultFmtIndent, {}};
};

// What the commands' own tables know, so that a configuration names only checks and formats
// that exist.
struct ConfigWords {
    std::vector<const char*> checks;
    std::vector<const char*> formats;
};

// Reads the configuration at `path`, whose patterns are taken from its folder. Returns false,
// with every fault found as "path:line: what" in `errors`, when it is refused; `config` is then
// left with the defaults.
bool ReadConfig(const std::string& path, const ConfigWords& words, Config& config,
                std::vector<std::string>& errors);

// The absolute path of `path`, with "." and ".." taken away by its text alone: a configuration
// applies to a file by the folders that its name passes through, as the user wrote it.
std::string AbsolutePath(const std::string& path);

// The vibdesc.toml nearest to `input` ("-" or "": the current folder): in the input's folder or
// one above; empty when there is none.
std::string FindConfig(const std::string& input);

// Whether `pattern` names `input` under `config`, as a .gitignore's patterns do: a pattern with no
// '/' but at its end matches a file's name or the name of any folder below the configuration's
// that it lies in, one with a '/' before its end the path from the configuration's folder, or a
// folder at its start. A '/' at its end matches folders alone. '*', '?' and [...] stay within a
// name; "**" stands for any folders.
bool PatternMatches(const Config& config, const std::string& pattern, const std::string& input);

// The exclude pattern that leaves `input` out, or empty.
std::string ExcludedBy(const Config& config, const std::string& input);

// The name of the device group that `input` belongs to, or empty; false, with the reason in
// `error`, when it matches the patterns of two groups.
bool DeviceGroupOf(const Config& config, const std::string& input, std::string& group,
                   std::string& error);

// How a command chose its configuration: --config FILE, --no-config (AddConfigOptions), or else
// found for each input.
struct ConfigChoice {
    std::string file;
    bool none = false;
};

// The configuration of an input, and why it was refused (then `config` holds the defaults).
struct ConfigLookup {
    Config config;
    std::vector<std::string> errors;
};

// Configurations read once each, and read again when their file changes (its size, its time of
// change or its inode): the language server asks for a document's each time it checks it.
class ConfigFinder {
  public:
    ConfigFinder(ConfigChoice choice, ConfigWords words)
        : choice_(std::move(choice)), words_(std::move(words)) {}

    ConfigLookup For(const std::string& input);

  private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long changedNs = 0;
        long long modifiedNs = 0;
        bool operator==(const Stamp& other) const {
            return device == other.device && inode == other.inode && size == other.size &&
                   changedNs == other.changedNs && modifiedNs == other.modifiedNs;
        }
    };
    struct Read {
        Stamp stamp;
        ConfigLookup lookup;
    };

    ConfigChoice choice_;
    ConfigWords words_;
    std::map<std::string, Read> read_;
};

// Every setting of `config` for `input`, one "key = value  # where it came from" line each, TOML
// as a configuration would hold it, after comment lines that say which file applies, whether
// lint leaves the input out and which device group it is in.
std::string ShowSettings(const Config& config, const std::string& input);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_CONFIG_H
