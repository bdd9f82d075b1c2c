#include "core/arguments.h"

#include <cmath>
#include <cstdlib>

namespace vibdesc {

std::optional<int> ParseArguments(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : kUsageStatus;
    }
    return std::nullopt;
}

std::string ToleranceTrouble(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
        return "'" + text + "' is not a finite number of at least 0";
    }
    return "";
}

CLI::Option* AddToleranceOption(CLI::App& app, double& tolerance, const std::string& what) {
    return app
            .add_option("--tolerance", tolerance,
                        what + " that differ by at most ABS count as equal (default 0)")
            ->type_name("ABS")
            ->check(CLI::Validator(ToleranceTrouble, "ABS"));
}

}  // namespace vibdesc
