# x86 (32-bit): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake (README: "Other
# ABIs"). Built as Android's x86 ABI is, with SSSE3 and SSE arithmetic; qemu emulates a processor
# that has them.
set(KEL_CROSS_TRIPLET i686-linux-gnu)
set(KEL_CROSS_PROCESSOR i686)
set(KEL_CROSS_MULTIARCH i386-linux-gnu)
set(KEL_CROSS_QEMU qemu-i386 -cpu max)
set(CMAKE_C_FLAGS_INIT "-mssse3 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-mssse3 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
