// What every command says of a file that libxml2 refuses: the first fault's line and libxml2's
// reason for it, in the tool's words.
#ifndef VIBDESC_CORE_XML_REASON_H
#define VIBDESC_CORE_XML_REASON_H

#include <string>

namespace vibdesc {

// libxml2's message as the tool says it: on one line (libxml2 puts the offending bytes of an
// encoding error on a second one), without its exclamation mark, control characters escaped, and
// an encoding error said with what to do about it.
std::string XmlReason(const std::string& message);

// "not a well-formed XML document (line 7: expected '>')"; the bare words where libxml2 named no
// fault (`line` 0 and no message).
std::string NotWellFormed(long line, const std::string& message);

}  // namespace vibdesc

#endif  // VIBDESC_CORE_XML_REASON_H
