// A caller of the installed library: prints the types it reads from the file named first.
#include <cstdio>

#include "kel_vibrator_desc.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<KelVibratorDesc> descs;
    const int32_t status = ParseSingleVibratorDesc(descs, argv[1]);
    std::printf("status %d:", status);
    for (const KelVibratorDesc& desc : descs) std::printf(" %s", desc.mType.c_str());
    std::printf("\n");
    return status == 0 ? 0 : 1;
}
