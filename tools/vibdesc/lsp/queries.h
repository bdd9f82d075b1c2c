// What the server tells about a document: hover, completion and code actions, from the tables the
// library and lint read (description_schema.h, the check table) and the schema's annotations.
#ifndef VIBDESC_LSP_QUERIES_H
#define VIBDESC_LSP_QUERIES_H

#include <cstddef>

#include "lsp/document.h"

namespace vibdesc {

// textDocument/hover's result at byte `offset`, or null.
Json Hover(const Document& document, std::size_t offset);

// textDocument/completion's result at byte `offset`: a list of items, possibly empty.
Json Completion(const Document& document, std::size_t offset);

// textDocument/codeAction's result for the diagnostics that touch bytes [begin, end].
Json CodeActions(const Document& document, std::size_t begin, std::size_t end);

}  // namespace vibdesc

#endif  // VIBDESC_LSP_QUERIES_H
