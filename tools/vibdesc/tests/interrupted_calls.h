// The tool's own open, read, write and pwrite of chosen files, each failed once with EINTR before
// it is made, as a signal without SA_RESTART fails a call that waits. A program that links this
// takes these calls of the tool's code linked into it; the library, a shared object, keeps its
// own unless the program exports its symbols.
#ifndef VIBDESC_TESTS_INTERRUPTED_CALLS_H
#define VIBDESC_TESTS_INTERRUPTED_CALLS_H

#include <string>
#include <vector>

namespace vibdesc_test {

// The EINTR failures given while an InterruptCalls lived, by call.
struct Interrupted {
    int open = 0;
    int read = 0;
    int write = 0;  // write and pwrite
};

// While it lives, every call on a file of `names` fails once with EINTR, and is made when it comes
// again. A file is named as /proc/self/fd shows it: a path with its links resolved
// ("/tmp/x.xml"), "pipe:[…]", "socket:[…]", "/memfd:NAME (deleted)" (NameOf gives it). One at a
// time.
class InterruptCalls {
  public:
    explicit InterruptCalls(std::vector<std::string> names);
    ~InterruptCalls();
    InterruptCalls(const InterruptCalls&) = delete;
    InterruptCalls& operator=(const InterruptCalls&) = delete;

    Interrupted interrupted() const;
};

// The name of the file open as `fd`, as InterruptCalls takes it.
std::string NameOf(int fd);

// A path with its links resolved, as InterruptCalls takes it.
std::string NameOf(const std::string& path);

}  // namespace vibdesc_test

#endif  // VIBDESC_TESTS_INTERRUPTED_CALLS_H
