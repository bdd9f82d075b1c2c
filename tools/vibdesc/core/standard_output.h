// Standard output, as every command writes it: buffered, every write, the last flush and the
// close checked, so that a command whose output was lost never ends as a success.
#ifndef VIBDESC_CORE_STANDARD_OUTPUT_H
#define VIBDESC_CORE_STANDARD_OUTPUT_H

#include <string_view>

namespace vibdesc {

// The exit status of a command whose output could not be written: the tool's status for
// trouble, which no command's verdict is.
inline constexpr int kWriteFailedStatus = 2;

// Appends `text` to standard output. False once a write to standard output has failed: nothing
// more is written then, and the command had best stop.
bool Print(std::string_view text);

// Hands what is buffered to standard output now (a response that an editor waits for, records
// before the messages on stderr about them). False as Print.
bool FlushOutput();

// Whether a write to standard output has failed.
bool OutputFailed();

// Ends standard output once the command has run: flushes and closes it. Returns `status`, or,
// where a write failed, kWriteFailedStatus after saying so on stderr ("<who>: cannot write to
// standard output: <why>"); a reader that went away (EPIPE, as `| head` does) is said nothing of,
// as every Unix tool keeps quiet then.
int FinishOutput(const char* who, int status);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_STANDARD_OUTPUT_H
