// --serve in a vibdesc built without an HTTP library (a cross build, the platform tree): the
// option is there and says why it cannot serve.
#include <cstdio>

#include "view/serve.h"

namespace vibdesc {

const bool kServeBuiltIn = false;

int ServePage(const std::vector<std::string>& /*files*/,
              const std::function<std::string(uint64_t generation)>& /*makePage*/) {
    std::fprintf(stderr,
                 "vibdesc view: --serve is not built into this vibdesc (it is built where "
                 "libcpp-httplib-dev is installed); write the page with -o instead\n");
    return 2;
}

}  // namespace vibdesc
