// WAVE_NUM against the waves of the strength slots: the one rule by which lint warns of a
// WAVE_NUM and plot marks a slot, so that the two commands never tell a file apart.
#ifndef VIBDESC_CORE_WAVE_COUNT_H
#define VIBDESC_CORE_WAVE_COUNT_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kel_vibrator_desc.h"

namespace vibdesc {

struct WaveNumMismatch {
    std::size_t slot = 0;   // the fullest slot, the first of them on a tie: the one to name
    std::size_t waves = 0;  // its wave count
};

// A caller that trusts `waveNum` looks for waves that are not there, or misses some, unless it is
// the wave count of the fullest slot: what the library makes it of itself when WAVE_NUM is left
// out. `slotWaves` holds each slot's wave count.
std::optional<WaveNumMismatch> FindWaveNumMismatch(int32_t waveNum,
                                                   const std::vector<std::size_t>& slotWaves);

// The same of a record's tables, as the library read them.
std::optional<WaveNumMismatch> FindWaveNumMismatch(const KelVibratorAWaveDesc& awave);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_WAVE_COUNT_H
