# armeabi-v7a (32-bit ARM, hard float): cmake
# -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake (README: "Other ABIs").
set(KEL_CROSS_TRIPLET arm-linux-gnueabihf)
set(KEL_CROSS_PROCESSOR armv7-a)
set(KEL_CROSS_MULTIARCH arm-linux-gnueabihf)
set(KEL_CROSS_QEMU qemu-arm)
# GCC notes every std::vector iterator passed by value that GCC 7.1 began to pass otherwise; no
# code built by an older compiler is linked here.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
