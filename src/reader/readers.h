// The description file reader's internal functions, one level per file:
// element_reader.cpp, lra_boundary.cpp, awave.cpp. None of them is exported.
#ifndef KEL_READER_READERS_H
#define KEL_READER_READERS_H

#include <libxml/tree.h>

#include <map>
#include <string>
#include <vector>

#include "kel_vibrator_desc.h"

namespace kel {

// The tag of every line the library writes.
inline constexpr char kLogTag[] = "KelVibratorDescParser";

// The loader's line for a path that names no file ("%s path:%s,is invalid").
void LogInvalidPath(const char* path);

// Fills `desc` from one vibrator element. Returns false, having logged and written nothing else,
// only when the element has no "TYPE" attribute.
bool ParsePerVibrator(const xmlNode* node, KelVibratorDesc& desc);

// Each LRA or BOUNDARY section replaces its map: the last section of its kind decides.
void ParseLraParas(const xmlNode* section, std::map<std::string, float>& lraParas);
void ParseBoundaryParas(const xmlNode* section,
                        std::map<std::string, std::vector<float>>& boundaryParas);

// Appends the numbers of a comma-separated list to `numbers`, which is never cleared. A text with
// n commas gives n + 1 numbers; each field reads as its leading number, or 0.
void ParseStr2Vector(const char* text, std::vector<float>& numbers);

// AWAVE sections accumulate; each sets mWaveNum anew.
void ParseAWaveParas(const xmlNode* section, KelVibratorAWaveDesc& aWave);
void ParseHapticAWaveArrayParas(const xmlNode* strength, std::vector<float>& lengths,
                                std::vector<std::vector<float>>& waves);

}  // namespace kel

#endif  // KEL_READER_READERS_H
