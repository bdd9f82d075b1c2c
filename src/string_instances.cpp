// std::string's out-of-line members, instantiated here so that the library's calls to them bind
// to these copies. libstdc++ declares them instantiated in itself, so every caller would
// otherwise take them from the process's global scope, where a library loaded ahead of libstdc++
// may bring copies of its own: Debian's liblog does (_M_replace, _M_mutate), built without unwind
// tables on 32-bit ARM, so that a bad_alloc thrown there ends the process instead of reaching
// the handler of the entry point. The version script keeps these copies local to the library; a
// test program that compiles this file takes its own copies first in the same way.
#include <string>

#if defined(__GLIBCXX__)
template class std::basic_string<char>;
#endif
