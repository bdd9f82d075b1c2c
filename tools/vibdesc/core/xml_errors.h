// libxml2's structured error handler, which it keeps per thread: the type its callback takes on
// each version, and a scope that installs a handler and puts the caller's back.
#ifndef VIBDESC_CORE_XML_ERRORS_H
#define VIBDESC_CORE_XML_ERRORS_H

#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

namespace vibdesc {

// libxml2 2.12 made the structured error callback take its error as const.
#if LIBXML_VERSION >= 21200
using XmlErrorArgument = const xmlError*;
#else
using XmlErrorArgument = xmlError*;
#endif

// Drops a message: libxml2's complaints name a file with its own bytes, which no command echoes.
inline void DropXmlError(void* /*context*/, XmlErrorArgument /*error*/) {}

class ScopedXmlErrorHandler {
  public:
    ScopedXmlErrorHandler(void* context, xmlStructuredErrorFunc handler)
        : previous_(xmlStructuredError), previousContext_(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(context, handler);
    }
    ~ScopedXmlErrorHandler() { xmlSetStructuredErrorFunc(previousContext_, previous_); }
    ScopedXmlErrorHandler(const ScopedXmlErrorHandler&) = delete;
    ScopedXmlErrorHandler& operator=(const ScopedXmlErrorHandler&) = delete;

  private:
    xmlStructuredErrorFunc previous_;
    void* previousContext_;
};

}  // namespace vibdesc

#endif  // VIBDESC_CORE_XML_ERRORS_H
