# cmake --install: the header, the library with its SONAME links, the host log stand-in it needs,
# the tool, a pkg-config file and a CMake package (find_package(KelVibratorDesc) gives
# KelVibratorDesc::kel_vibrator_desc). Everything finds its libraries relative to itself, so the
# tree works from any prefix.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KEL_VIBDESC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelVibratorDesc)

set_target_properties(kel_vibrator_desc PROPERTIES INSTALL_RPATH "$ORIGIN")
set_target_properties(vibdesc PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install(FILES include/kel_vibrator_desc.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kel_vibrator_desc EXPORT KelVibratorDescTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# On the host the library needs the log stand-in at run time; consumers never link it themselves.
if(TARGET kel_host_log)
    install(TARGETS kel_host_log LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(TARGETS vibdesc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The XML Schema of description files, for editors (README: "vibdesc schema").
install(FILES schema/kel_vibrator_desc.xsd DESTINATION ${CMAKE_INSTALL_DATADIR}/kel_vibrator_desc)

install(EXPORT KelVibratorDescTargets
    NAMESPACE KelVibratorDesc::
    DESTINATION ${KEL_VIBDESC_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KelVibratorDescConfig.cmake.in
    ${PROJECT_BINARY_DIR}/KelVibratorDescConfig.cmake
    INSTALL_DESTINATION ${KEL_VIBDESC_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KelVibratorDescConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/KelVibratorDescConfig.cmake
    ${PROJECT_BINARY_DIR}/KelVibratorDescConfigVersion.cmake
    DESTINATION ${KEL_VIBDESC_CMAKE_DIR})

# The pkg-config file finds the prefix from its own place, so it holds wherever the tree goes.
file(RELATIVE_PATH KEL_VIBDESC_PC_TO_PREFIX
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KEL_VIBDESC_PC_TO_PREFIX "${KEL_VIBDESC_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kel_vibrator_desc.pc.in
    ${PROJECT_BINARY_DIR}/kel_vibrator_desc.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kel_vibrator_desc.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
