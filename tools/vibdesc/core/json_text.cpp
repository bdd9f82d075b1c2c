#include "core/json_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "core/number_text.h"

namespace vibdesc {

std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonNumber(float value) {
    const std::string text = FloatText(value);
    return std::isfinite(value) ? text : "\"" + text + "\"";
}

}  // namespace vibdesc
