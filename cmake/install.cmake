# cmake --install: the header, the library with its SONAME links, the tool with its manual page and
# bash completion, a pkg-config file and a CMake package (find_package(KelVibratorDesc) gives
# KelVibratorDesc::kel_vibrator_desc). The tool finds the library relative to itself, so the tree
# works from any prefix; the library finds liblog where the build found it, so a consumer links it
# without knowing where liblog lives.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KEL_VIBDESC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/KelVibratorDesc)

# A library outside the system's folders stays found where it was linked from: liblog's, through
# the link path, and a libxml2 built for testing, which may sit inside the source tree, where the
# link path does not look.
get_filename_component(KEL_VIBDESC_LIBXML2_DIR "${LIBXML2_LIBRARY}" DIRECTORY)
if(KEL_VIBDESC_LIBXML2_DIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    set(KEL_VIBDESC_LIBXML2_DIR "")
endif()
set_target_properties(kel_vibrator_desc PROPERTIES
    INSTALL_RPATH "$ORIGIN;${KEL_VIBDESC_LIBXML2_DIR}"
    INSTALL_RPATH_USE_LINK_PATH ON)

install(FILES include/kel_vibrator_desc.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The XML Schema of description files, for editors (README: "vibdesc schema").
install(FILES schema/kel_vibrator_desc.xsd schema/kel_vibrator_desc.rng
    DESTINATION ${CMAKE_INSTALL_DATADIR}/kel_vibrator_desc)
install(TARGETS kel_vibrator_desc EXPORT KelVibratorDescTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET vibdesc)
    set_target_properties(vibdesc PROPERTIES
        INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR};${KEL_VIBDESC_LIBXML2_DIR}"
        INSTALL_RPATH_USE_LINK_PATH ON)
    install(TARGETS vibdesc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Its manual page, and its bash completion where bash-completion looks for a command's own
    # (share/bash-completion/completions beside the bin/ that holds it, or in XDG_DATA_DIRS).
    if(TARGET vibdesc_manual)
        get_target_property(KEL_VIBDESC_MANPAGE vibdesc_manual KEL_VIBDESC_MANPAGE)
        install(FILES ${KEL_VIBDESC_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
    install(FILES tools/vibdesc/vibdesc.bash RENAME vibdesc
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
    # README explains every check of lint; SARIF logs point at it.
    install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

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
