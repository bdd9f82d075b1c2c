// The definition of a C library function that comes after a test program's own stand-in for it,
// so that the stand-in can hand the call on.
#ifndef KEL_TEST_SUPPORT_NEXT_DEFINITION_H
#define KEL_TEST_SUPPORT_NEXT_DEFINITION_H

#include <dlfcn.h>

#include <cstring>

namespace kel_test {

// `name`'s next definition as a `Function` pointer; null where there is none.
template <typename Function>
Function NextDefinition(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    Function function = nullptr;
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

}  // namespace kel_test

#endif  // KEL_TEST_SUPPORT_NEXT_DEFINITION_H
