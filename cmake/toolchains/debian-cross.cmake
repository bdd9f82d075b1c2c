# Shared by the toolchain files of this folder: a Debian cross compiler for KEL_CROSS_TRIPLET, the
# target's libraries from Debian's multiarch packages (dpkg --add-architecture, then e.g.
# libxml2-dev:arm64), and the programs run through qemu-user. Set KEL_CROSS_TRIPLET,
# KEL_CROSS_PROCESSOR, KEL_CROSS_MULTIARCH and KEL_CROSS_QEMU before including this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KEL_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${KEL_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KEL_CROSS_TRIPLET}-g++)
# Multiarch: the target's libraries live in /usr/lib/<multiarch>, beside the machine's own.
set(CMAKE_LIBRARY_ARCHITECTURE ${KEL_CROSS_MULTIARCH})
# pkg-config must describe the target's libraries, not the machine's: its hints would otherwise
# lead find_library to the machine's libxml2.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${KEL_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# -L / makes qemu take the loader and the libraries from the multiarch packages, as a device would
# from its own system. The cross package's own folder (/usr/<triplet>) pairs its loader with the
# multiarch libc, a mix under which a thread test spins for minutes.
set(CMAKE_CROSSCOMPILING_EMULATOR ${KEL_CROSS_QEMU} -L /)
