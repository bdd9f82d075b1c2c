// --serve: cpp-httplib's server on 127.0.0.1 for the page, inotify for the files, and a
// signalfd for Ctrl-C, all three waited on by the main thread.
#include "view/serve.h"

#include <httplib.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "core/standard_output.h"

namespace vibdesc {

const bool kServeBuiltIn = true;

namespace {

// How long a question whether the files changed waits for a change before it is answered with
// the same generation, and the page asks again.
constexpr auto kChangesWait = std::chrono::seconds(10);

// The page now, shared between the main thread, which makes it again, and the server's threads.
struct Current {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<const std::string> page;
    uint64_t generation = 0;
    bool stopping = false;
};

// A descriptor closed when it goes.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The folders to watch and the names in them that are the files: the name as given and, where
// it is a symbolic link, the file it leads to, which an editor may replace in its own folder.
struct Watched {
    std::set<std::pair<std::string, std::string>> names;  // folder, name
    std::set<std::string> folders;
};

Watched WatchedNames(const std::vector<std::string>& files) {
    Watched watched;
    for (const std::string& file : files) {
        std::error_code error;
        const std::filesystem::path given = std::filesystem::absolute(file, error);
        std::vector<std::filesystem::path> paths = {given.lexically_normal()};
        const std::filesystem::path resolved = std::filesystem::canonical(file, error);
        if (!error) paths.push_back(resolved);
        for (const std::filesystem::path& path : paths) {
            watched.folders.insert(path.parent_path().string());
            watched.names.insert({path.parent_path().string(), path.filename().string()});
        }
    }
    return watched;
}

// Whether the host named in a Host header is this server: a page elsewhere must not reach it
// through a name of its own that resolves to the loopback address.
bool IsOwnHost(const std::string& host, int port) {
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
}

void Refuse(httplib::Response& response, int status, const char* why) {
    response.status = status;
    response.set_content(std::string(why) + "\n", "text/plain; charset=utf-8");
}

// Drains the inotify events; whether one named a file of the page.
bool FilesChanged(int fd, const std::map<int, std::string>& folderOf, const Watched& watched) {
    bool changed = false;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            inotify_event event{};
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof(inotify_event);
            const auto folder = folderOf.find(event.wd);
            if ((event.mask & IN_Q_OVERFLOW) != 0) changed = true;
            if (folder != folderOf.end() && event.len > 0 &&
                watched.names.count({folder->second, std::string(name)}) > 0) {
                changed = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return changed;
}

}  // namespace

int ServePage(const std::vector<std::string>& files,
              const std::function<std::string(uint64_t generation)>& makePage) {
    // Ctrl-C and its kin are read from a descriptor by the main thread; blocked before any
    // thread starts, they reach no other.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &signals, &previous);
    struct Restore {
        sigset_t mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{previous};
    const Descriptor signalFd(::signalfd(-1, &signals, SFD_CLOEXEC));
    const Descriptor notifyFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (signalFd.fd < 0 || notifyFd.fd < 0) {
        std::fprintf(stderr, "vibdesc view: cannot watch the files: %s\n", std::strerror(errno));
        return 2;
    }
    const Watched watched = WatchedNames(files);
    std::map<int, std::string> folderOf;
    for (const std::string& folder : watched.folders) {
        const int wd = ::inotify_add_watch(
                notifyFd.fd, folder.c_str(),
                IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ATTRIB);
        if (wd < 0) {
            std::fprintf(stderr, "vibdesc view: cannot watch %s: %s\n", folder.c_str(),
                         std::strerror(errno));
            return 2;
        }
        folderOf[wd] = folder;
    }

    Current current;
    current.generation = 1;
    current.page = std::make_shared<const std::string>(makePage(current.generation));

    httplib::Server server;
    // One request per connection: nothing keeps a thread waiting on an idle browser when the
    // server stops.
    server.set_keep_alive_max_count(1);
    server.set_payload_max_length(0);
    int port = 0;
    server.set_pre_routing_handler(
            [&port](const httplib::Request& request, httplib::Response& response) {
                if (request.remote_addr != "127.0.0.1") {
                    Refuse(response, 403, "only this machine's loopback address is served");
                } else if (!IsOwnHost(request.get_header_value("Host"), port)) {
                    Refuse(response, 403, "the Host header does not name this server");
                } else if (request.method != "GET" && request.method != "HEAD") {
                    Refuse(response, 405, "only GET is served");
                } else if (request.path != "/" && request.path != "/changes") {
                    Refuse(response, 404, "only the page is served");
                } else {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                return httplib::Server::HandlerResponse::Handled;
            });
    server.Get("/", [&current](const httplib::Request&, httplib::Response& response) {
        std::shared_ptr<const std::string> page;
        {
            const std::lock_guard<std::mutex> lock(current.mutex);
            page = current.page;
        }
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_content(*page, "text/html; charset=utf-8");
    });
    server.Get("/changes", [&current](const httplib::Request& request,
                                      httplib::Response& response) {
        const uint64_t since = std::strtoull(request.get_param_value("since").c_str(), nullptr, 10);
        std::unique_lock<std::mutex> lock(current.mutex);
        current.changed.wait_for(lock, kChangesWait, [&current, since] {
            return current.stopping || current.generation != since;
        });
        response.set_header("Cache-Control", "no-store");
        response.set_content(std::to_string(current.generation), "text/plain; charset=utf-8");
    });
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "vibdesc view: cannot serve on 127.0.0.1: %s\n", std::strerror(errno));
        return 2;
    }
    std::thread listener([&server] { server.listen_after_bind(); });
    const bool announced =
            Print("http://127.0.0.1:" + std::to_string(port) + "/\n") && FlushOutput();
    if (announced) {
        std::fprintf(stderr,
                     "vibdesc view: serving the page of %zu %s on 127.0.0.1:%d; it reloads when "
                     "one changes; Ctrl-C ends it\n",
                     files.size(), files.size() == 1 ? "file" : "files", port);
    }

    int status = announced ? 0 : kWriteFailedStatus;
    while (announced) {
        pollfd waits[2] = {{signalFd.fd, POLLIN, 0}, {notifyFd.fd, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "vibdesc view: cannot wait for the files: %s\n",
                         std::strerror(errno));
            status = 2;
            break;
        }
        if ((waits[0].revents & POLLIN) != 0) {
            // Taken, so that it is not delivered again once the mask is restored.
            signalfd_siginfo taken{};
            while (::read(signalFd.fd, &taken, sizeof taken) < 0 && errno == EINTR) {
            }
            break;
        }
        if (!FilesChanged(notifyFd.fd, folderOf, watched)) continue;
        // An editor's save is several events (a new file, a rename, its mode): the page is made
        // once they have settled.
        for (;;) {
            pollfd settle = {notifyFd.fd, POLLIN, 0};
            if (::poll(&settle, 1, 100) <= 0) break;
            FilesChanged(notifyFd.fd, folderOf, watched);
        }
        uint64_t generation = 0;
        {
            const std::lock_guard<std::mutex> lock(current.mutex);
            generation = current.generation + 1;
        }
        auto page = std::make_shared<const std::string>(makePage(generation));
        {
            const std::lock_guard<std::mutex> lock(current.mutex);
            current.page = std::move(page);
            current.generation = generation;
        }
        current.changed.notify_all();
    }
    {
        const std::lock_guard<std::mutex> lock(current.mutex);
        current.stopping = true;
    }
    current.changed.notify_all();
    server.stop();
    listener.join();
    if (status == 0) std::fprintf(stderr, "vibdesc view: stopped serving\n");
    return status;
}

}  // namespace vibdesc
