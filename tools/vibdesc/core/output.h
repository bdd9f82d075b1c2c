// Where vibdesc plot's pictures go, shared by its plain and its --compare form.
#ifndef VIBDESC_CORE_OUTPUT_H
#define VIBDESC_CORE_OUTPUT_H

#include <string>

namespace vibdesc {

// FILE with its extension replaced by `suffix` (".svg", ".compare.svg"), beside it; never FILE
// itself.
std::string PictureBeside(const std::string& file, const std::string& suffix);

// Writes the whole text to `output` ("-": stdout), or says on stderr why it could not.
bool WritePicture(const std::string& output, const std::string& text);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_OUTPUT_H
