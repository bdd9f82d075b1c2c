// Where lint's links lead: README, which explains every check, as the copy that is really there
// for the running tool, so that --explain and SARIF never name a file that does not exist.
#ifndef VIBDESC_LINT_LINKS_H
#define VIBDESC_LINT_LINKS_H

#include <string>

namespace vibdesc {

// A path as a URI's path: unreserved bytes and '/' as they are, the rest percent-encoded.
std::string UriPath(const std::string& path);

// README's URI for a tool at TOOL (an absolute path, symbolic links resolved): CONFIGURED, when
// the build was given a URI, as it is (a file: URI only when its file is there); else README in
// the documentation folder of the installation that holds TOOL, DOCS_FROM_BIN from its folder
// (or an absolute folder). "" when there is no such file.
std::string ReadmeUriFor(const std::string& configured, const std::string& tool,
                         const std::string& docsFromBin);

// README's URI for the running tool, worked out once; "" when no copy is there.
const std::string& ReadmeUri();

// The link to CHECK's explanation in README, or "" when there is no README to link to.
std::string ExplanationUri(const std::string& check);

}  // namespace vibdesc

#endif  // VIBDESC_LINT_LINKS_H
