#include "core/output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vibdesc {

std::string OutputBeside(const std::string& file, const std::string& suffix) {
    const size_t slash = file.rfind('/');
    const size_t nameBegin = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = file.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameBegin;
    std::string output = (hasExtension ? file.substr(0, dot) : file) + suffix;
    if (output == file) output += suffix;
    return output;
}

bool WriteOutput(const char* command, const std::string& output, const std::string& text) {
    const bool toStdout = output == "-";
    std::FILE* out = toStdout ? stdout : std::fopen(output.c_str(), "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vibdesc %s: cannot write %s: %s\n", command, output.c_str(),
                     std::strerror(errno));
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    int error = written ? 0 : errno;
    const bool closed = toStdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (written && !closed) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::fprintf(stderr, "vibdesc %s: cannot write %s: %s\n", command, output.c_str(),
                     std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace vibdesc
