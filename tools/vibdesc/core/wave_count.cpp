#include "core/wave_count.h"

namespace vibdesc {

std::optional<WaveNumMismatch> FindWaveNumMismatch(int32_t waveNum,
                                                   const std::vector<std::size_t>& slotWaves) {
    WaveNumMismatch fullest;
    for (std::size_t slot = 0; slot < slotWaves.size(); ++slot) {
        if (slotWaves[slot] > fullest.waves) fullest = {slot, slotWaves[slot]};
    }
    // A negative WAVE_NUM matches no count; a count beyond int32_t is none that WAVE_NUM holds.
    if (waveNum >= 0 && static_cast<std::size_t>(waveNum) == fullest.waves) return std::nullopt;
    return fullest;
}

std::optional<WaveNumMismatch> FindWaveNumMismatch(const KelVibratorAWaveDesc& awave) {
    std::vector<std::size_t> slotWaves;
    for (const std::vector<std::vector<float>>& waves : awave.mWaveParas) {
        slotWaves.push_back(waves.size());
    }
    return FindWaveNumMismatch(awave.mWaveNum, slotWaves);
}

}  // namespace vibdesc
