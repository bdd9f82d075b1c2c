// `vibdesc plot --compare OLD NEW`: a command line of its own, which RunPlot hands on.
#ifndef VIBDESC_PLOT_COMPARE_H
#define VIBDESC_PLOT_COMPARE_H

namespace vibdesc {

// Whether the command line of `vibdesc plot` asks for --compare.
bool IsPlotCompare(int argc, char** argv);

int RunPlotCompare(int argc, char** argv);

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_COMPARE_H
