# arm64-v8a: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake (README:
# "Other ABIs").
set(KEL_CROSS_TRIPLET aarch64-linux-gnu)
set(KEL_CROSS_PROCESSOR aarch64)
set(KEL_CROSS_MULTIARCH aarch64-linux-gnu)
set(KEL_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
