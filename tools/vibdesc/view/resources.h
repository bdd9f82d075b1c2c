// The page's style and script, built into the tool from page.css and page.js in this folder
// (resources.cpp.in).
#ifndef VIBDESC_VIEW_RESOURCES_H
#define VIBDESC_VIEW_RESOURCES_H

namespace vibdesc {

extern const char kViewPageCss[];
extern const char kViewPageJs[];

}  // namespace vibdesc

#endif  // VIBDESC_VIEW_RESOURCES_H
