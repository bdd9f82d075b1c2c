// The options that `vibdesc plot` and `vibdesc plot --compare` share.
#ifndef VIBDESC_PLOT_OPTIONS_H
#define VIBDESC_PLOT_OPTIONS_H

#include <CLI/CLI.hpp>

#include <string>

#include "core/arguments.h"
#include "plot/picture.h"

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

// --scale shared|per-wave; `shared` says what shares the scale.
inline CLI::Option* AddScaleOption(CLI::App& app, AmplitudeScale& scale,
                                   const std::string& shared) {
    return AddChoice<AmplitudeScale>(
            app, "--scale", scale,
            "shared (default): " + shared +
                    " on one amplitude scale; per-wave: each wave fills "
                    "its own chart",
            {{"shared", AmplitudeScale::kShared}, {"per-wave", AmplitudeScale::kPerWave}});
}

}  // namespace vibdesc

#endif  // VIBDESC_PLOT_OPTIONS_H
