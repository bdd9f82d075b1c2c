# Android.bp repeats CMake's source lists; this test fails when a C++ source that CMake builds for
# the library, the tool or their tests is missing there, or when Android.bp names a file that is
# gone. A target that only makes sense on the host (a test that needs a host program, say) is
# left out with: set_property(TARGET name PROPERTY KEL_VIBDESC_HOST_ONLY ON)
set(KEL_VIBDESC_ANDROID_TARGETS "")
foreach(directory . tools/vibdesc tools/vibdesc/tests tests)
    get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
    list(APPEND KEL_VIBDESC_ANDROID_TARGETS ${targets})
endforeach()
set(KEL_VIBDESC_ANDROID_SOURCES "")
foreach(target IN LISTS KEL_VIBDESC_ANDROID_TARGETS)
    get_target_property(type ${target} TYPE)
    get_target_property(hostOnly ${target} KEL_VIBDESC_HOST_ONLY)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR hostOnly)
        continue()
    endif()
    get_target_property(directory ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${directory})
            # A source generated in the build tree has a genrule of its own in Android.bp.
            cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} generated)
            if(generated)
                continue()
            endif()
            cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
            list(APPEND KEL_VIBDESC_ANDROID_SOURCES ${source})
        endif()
    endforeach()
endforeach()
add_test(NAME android_sources_in_step
    COMMAND sh ${PROJECT_SOURCE_DIR}/tests/check_android_sources.sh ${PROJECT_SOURCE_DIR}
        ${KEL_VIBDESC_ANDROID_SOURCES})
