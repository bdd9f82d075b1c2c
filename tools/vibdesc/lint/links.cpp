// README's place as the running tool sees it. A fixed folder chosen when building named
// /usr/local's documentation for a tool installed anywhere else, or never installed at all; the
// tool looks beside itself instead, and names no file that is not there.
#include "lint/links.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// The build names a README of its own choosing (an http(s) URI, say) or none; and where the
// documentation folder lies from the folder of the installed tool (README's, in a build tree).
#ifndef KEL_VIBDESC_DOCS_URI
#define KEL_VIBDESC_DOCS_URI ""
#endif
#ifndef KEL_VIBDESC_DOCS_FROM_BIN
#define KEL_VIBDESC_DOCS_FROM_BIN "../share/doc/lib_kel_vibrator_desc"
#endif

namespace vibdesc {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A file: URI's path with its %XX decoded, or "" when the URI names no local absolute path.
std::string PathOfFileUri(const std::string& uri) {
    static const std::string kScheme = "file://";
    if (uri.compare(0, kScheme.size(), kScheme) != 0 || uri.size() == kScheme.size() ||
        uri[kScheme.size()] != '/') {
        return "";
    }
    std::string path;
    for (std::size_t i = kScheme.size(); i < uri.size(); ++i) {
        if (uri[i] == '#' || uri[i] == '?') break;
        const int high = uri[i] == '%' && i + 2 < uri.size() ? HexDigit(uri[i + 1]) : -1;
        const int low = high < 0 ? -1 : HexDigit(uri[i + 2]);
        if (low < 0) {
            path += uri[i];
            continue;
        }
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

// PATH with every symbolic link resolved, when it is a regular file; else "".
std::string RegularFile(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                           &std::free);
    struct stat status {};
    if (!real || ::stat(real.get(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
    return real.get();
}

// The running program's own file, as the kernel knows it (through an emulator too, which answers
// for the program it runs); "" when it cannot be told.
std::string OwnPath() {
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", &path[0], path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return "";
    path.resize(static_cast<std::size_t>(length));
    return path;
}

}  // namespace

std::string UriPath(const std::string& path) {
    std::string out;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", u);
            out += escaped;
        }
    }
    return out;
}

std::string ReadmeUriFor(const std::string& configured, const std::string& tool,
                         const std::string& docsFromBin) {
    if (!configured.empty()) {
        if (configured.compare(0, 5, "file:") != 0) return configured;
        const std::string path = PathOfFileUri(configured);
        return !path.empty() && !RegularFile(path).empty() ? configured : "";
    }
    std::string readme = docsFromBin + "/README.md";
    if (readme[0] != '/') {
        const std::size_t slash = tool.rfind('/');
        if (tool.empty() || tool[0] != '/' || slash == std::string::npos) return "";
        readme = tool.substr(0, slash + 1) + readme;
    }
    const std::string found = RegularFile(readme);
    return found.empty() ? "" : "file://" + UriPath(found);
}

const std::string& ReadmeUri() {
    static const std::string uri =
            ReadmeUriFor(KEL_VIBDESC_DOCS_URI, OwnPath(), KEL_VIBDESC_DOCS_FROM_BIN);
    return uri;
}

std::string ExplanationUri(const std::string& check) {
    return ReadmeUri().empty() ? "" : ReadmeUri() + "#explain-" + check;
}

}  // namespace vibdesc
