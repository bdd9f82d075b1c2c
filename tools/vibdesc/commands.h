// The commands of vibdesc, which main.cpp's table names. Each parses its own arguments (argv[0] is
// the command's name) and returns the process exit status: 0 success, 1 a file failed or has
// errors, 2 wrong usage (diff: 0 the same records, 1 they differ, 2 wrong usage or an unreadable
// file).
#ifndef VIBDESC_COMMANDS_H
#define VIBDESC_COMMANDS_H

namespace vibdesc {

int RunDump(int argc, char** argv);
int RunLint(int argc, char** argv);
int RunPlot(int argc, char** argv);
int RunDiff(int argc, char** argv);
int RunFmt(int argc, char** argv);
int RunLsp(int argc, char** argv);
int RunSchema(int argc, char** argv);
int RunView(int argc, char** argv);

}  // namespace vibdesc

#endif  // VIBDESC_COMMANDS_H
