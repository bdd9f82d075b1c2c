// `vibdesc view --serve`: the page on 127.0.0.1, made again whenever one of its files changes,
// so that an engineer edits a file and sees its waves change.
#ifndef VIBDESC_VIEW_SERVE_H
#define VIBDESC_VIEW_SERVE_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vibdesc {

// Whether this vibdesc was built with its server (libcpp-httplib-dev on the build machine).
extern const bool kServeBuiltIn;

// Serves the page that `makePage` makes of `files` (its argument is the page's generation, which
// the page asks the server about) until SIGINT, SIGTERM or SIGHUP, then returns 0; 2 when it
// cannot serve, said on stderr. Binds 127.0.0.1 only, on a port the system chooses, and prints
// the page's URL on stdout. Answers only requests from the loopback address whose Host header
// names this server, and only for the page ("/") and its question whether the files changed
// ("/changes?since=GENERATION", answered with the generation once it is another, or after some
// seconds); nothing else is read or served. The files' folders are watched with inotify, by
// name, so that a file that an editor replaces by renaming is seen too.
int ServePage(const std::vector<std::string>& files,
              const std::function<std::string(uint64_t generation)>& makePage);

}  // namespace vibdesc

#endif  // VIBDESC_VIEW_SERVE_H
