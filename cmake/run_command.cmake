# kel_run_command(VAR TARGET): sets VAR to a command that runs the executable TARGET on the build
# machine, for tests that start it themselves (ctest puts the emulator only before the program
# that a test names). Native builds get the program itself. Cross builds get a script,
# emulated/TARGET in the build folder, that starts it through CMAKE_CROSSCOMPILING_EMULATOR.
function(kel_run_command var target)
    if(NOT CMAKE_CROSSCOMPILING OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
        set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
        return()
    endif()
    # By its full path: some tests start the tool with an environment of their own, PATH unset.
    list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 emulator)
    find_program(KEL_EMULATOR_PROGRAM ${emulator} REQUIRED)
    set(words "'${KEL_EMULATOR_PROGRAM}' ")
    list(SUBLIST CMAKE_CROSSCOMPILING_EMULATOR 1 -1 options)
    foreach(word IN LISTS options)
        string(APPEND words "'${word}' ")
    endforeach()
    set(script ${PROJECT_BINARY_DIR}/emulated/${target})
    set(${var} ${script} PARENT_SCOPE)
    # One script per target, whichever folders ask for it.
    get_property(generated GLOBAL PROPERTY KEL_RUN_COMMAND_${target})
    if(generated)
        return()
    endif()
    set_property(GLOBAL PROPERTY KEL_RUN_COMMAND_${target} ON)
    file(GENERATE OUTPUT ${script}
        CONTENT "#!/bin/sh\nexec ${words}'$<TARGET_FILE:${target}>' \"$@\"\n"
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
            WORLD_READ WORLD_EXECUTE)
endfunction()

# The emulator as one line of words, for test scripts that run a program they build (empty for
# native builds).
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " KEL_EMULATOR_WORDS)
if(NOT CMAKE_CROSSCOMPILING)
    set(KEL_EMULATOR_WORDS "")
endif()
