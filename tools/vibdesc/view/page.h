// The page of `vibdesc view`: one self-contained HTML file, its data (page_data.h) beside the
// style and the script that draw it (page.css and page.js in this folder, built in by
// resources.cpp.in). Nothing in it is fetched: its Content-Security-Policy lets it load nothing,
// and a page served by --serve reach only its own server.
#ifndef VIBDESC_VIEW_PAGE_H
#define VIBDESC_VIEW_PAGE_H

#include <string>

namespace vibdesc {

// The page for `title` (the files' names) around the data's JSON text; `served` for a page that
// --serve hands out, which asks its server whether the files changed.
std::string ViewPageHtml(const std::string& title, const std::string& dataJson, bool served);

// The text with '&', '<', '>' and '"' as HTML writes them.
std::string HtmlEscaped(const std::string& text);

}  // namespace vibdesc

#endif  // VIBDESC_VIEW_PAGE_H
