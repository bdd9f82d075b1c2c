// The options that `vibdesc plot` and `vibdesc plot --compare` share.
#ifndef VIBDESC_PLOT_OPTIONS_H
#define VIBDESC_PLOT_OPTIONS_H

#include <CLI/CLI.hpp>

#include <string>

namespace vibdesc {

// -o/--output OUT; `help` says where the picture goes by default.
inline CLI::Option* AddOutputOption(CLI::App& app, std::string& output, const std::string& help) {
    return app.add_option("-o,--output", output, help)->type_name("OUT");
}

// --type NAME, which picks the vibrators drawn.
inline CLI::Option* AddTypeOption(CLI::App& app, std::string& type) {
    return app.add_option("--type", type, "draw only the vibrators whose TYPE is NAME")
            ->type_name("NAME");
}

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_OPTIONS_H
