// bench/tool's measuring hand: the processor time (user and system) and the peak resident memory
// of one process, in microseconds and KiB where GNU time gives hundredths of a second, which is
// a third of xmllint's time on the large file.
//
//   kel_tool_measure run COMMAND [ARG...]   runs it, standard input /dev/null, standard output
//                                           and standard error into /dev/null; prints
//                                           "SECONDS PEAK_KIB STATUS"
//   kel_tool_measure lsp VIBDESC FILE       starts VIBDESC lsp, opens FILE in it and then changes
//                                           one character of it (full sync sends the whole text),
//                                           each time waiting for the diagnostics; prints
//                                           "OPEN_SECONDS CHANGE_SECONDS SECONDS PEAK_KIB STATUS",
//                                           the first two the wall time from the message's first
//                                           byte to the diagnostics' last, the others the
//                                           server's own
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

double Seconds(const struct rusage& usage) {
    const auto part = [](const struct timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return part(usage.ru_utime) + part(usage.ru_stime);
}

// Waits for the child; false where it cannot be waited for.
bool Wait(pid_t child, int& status, struct rusage& usage) {
    int raw = 0;
    while (wait4(child, &raw, 0, &usage) < 0) {
        if (errno != EINTR) return false;
    }
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

void ToNull(int fd) {
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) dup2(null, fd);
}

int Run(char** command) {
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        ToNull(0);
        ToNull(1);
        ToNull(2);
        execvp(command[0], command);
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    if (!Wait(child, status, usage)) return 2;
    std::printf("%.6f %ld %d\n", Seconds(usage), usage.ru_maxrss, status);
    return 0;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

bool WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The server's messages, read as they come.
struct Reader {
    int fd;
    std::string buffered;

    // The next message's body; false at the end of the output.
    bool Next(std::string& body) {
        for (;;) {
            const size_t end = buffered.find("\r\n\r\n");
            if (end != std::string::npos) {
                const size_t length = buffered.find("Content-Length: ");
                const size_t size = std::strtoul(buffered.c_str() + length + 16, nullptr, 10);
                if (buffered.size() >= end + 4 + size) {
                    body = buffered.substr(end + 4, size);
                    buffered.erase(0, end + 4 + size);
                    return true;
                }
            }
            char chunk[1 << 16];
            const ssize_t n = read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffered.append(chunk, static_cast<size_t>(n));
        }
    }

    // Reads up to the diagnostics of the document.
    bool Diagnostics() {
        std::string body;
        while (Next(body)) {
            if (body.find("\"textDocument/publishDiagnostics\"") != std::string::npos) return true;
        }
        return false;
    }
};

int Lsp(const char* vibdesc, const char* file) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One character changed: the first digit after the middle of the text, made another.
    std::string changed = text;
    size_t digit = changed.find_first_of("0123456789", changed.size() / 2);
    if (digit == std::string::npos) digit = 0;
    changed[digit] = changed[digit] == '1' ? '2' : '1';
    const std::string uri = "\"file:///bench.xml\"";
    const std::string open =
            Framed(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
                   R"({"uri":)" +
                   uri + R"(,"languageId":"xml","version":1,"text":)" + JsonString(text) + "}}}");
    const std::string change = Framed(
            R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":)"
            R"({"uri":)" +
            uri + R"(,"version":2},"contentChanges":[{"text":)" + JsonString(changed) + "}]}}");

    int toServer[2];
    int fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0) return 2;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        dup2(toServer[0], 0);
        dup2(fromServer[1], 1);
        ToNull(2);
        close(toServer[1]);
        close(fromServer[0]);
        execl(vibdesc, vibdesc, "lsp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toServer[0]);
    close(fromServer[1]);
    Reader reader{fromServer[0], ""};
    std::string body;
    bool ok = WriteAll(toServer[1],
                       Framed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})")) &&
              reader.Next(body) &&
              WriteAll(toServer[1],
                       Framed(R"({"jsonrpc":"2.0","method":"initialized","params":{}})"));
    using Clock = std::chrono::steady_clock;
    const auto opened = Clock::now();
    ok = ok && WriteAll(toServer[1], open) && reader.Diagnostics();
    const auto openDiagnosed = Clock::now();
    ok = ok && WriteAll(toServer[1], change) && reader.Diagnostics();
    const auto changeDiagnosed = Clock::now();
    ok = ok && WriteAll(toServer[1], Framed(R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})")) &&
         reader.Next(body) && WriteAll(toServer[1], Framed(R"({"jsonrpc":"2.0","method":"exit"})"));
    close(toServer[1]);
    while (reader.Next(body)) {
    }
    int status = 0;
    struct rusage usage {};
    if (!Wait(child, status, usage)) return 2;
    if (!ok) {
        std::fprintf(stderr, "kel_tool_measure: the server gave no diagnostics (status %d)\n",
                     status);
        return 1;
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    std::printf("%.6f %.6f %.6f %ld %d\n", seconds(openDiagnosed - opened),
                seconds(changeDiagnosed - openDiagnosed), Seconds(usage), usage.ru_maxrss, status);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) return Run(argv + 2);
    if (argc == 4 && std::strcmp(argv[1], "lsp") == 0) return Lsp(argv[2], argv[3]);
    std::fprintf(stderr, "usage: %s run COMMAND [ARG...] | lsp VIBDESC FILE\n", argv[0]);
    return 2;
}
