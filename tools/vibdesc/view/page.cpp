/*
 * Builds the page as one string: a fixed head with its policy, then the style, the data and the
 * script in that order. ViewPageHtml escapes the title through HtmlEscaped but inserts the data as
 * it is given, so the caller must hand over text that cannot close a script element.
 */
#include "view/page.h"

#include "core/output.h"
#include "view/resources.h"

namespace vibdesc {

// Escapes in a single pass over the input, so the '&' of an entity just written is not escaped
// again: `a<b` gives `a&lt;b`. The apostrophe stays as it is, so the result fits element text and
// double-quoted attributes, not single-quoted ones.
std::string HtmlEscaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string ViewPageHtml(const std::string& title, const std::string& dataJson, bool served) {
    // The page loads nothing from anywhere: its style and script stand in it, its data is
    // text, its icon is empty. A served page may ask its own server whether the files changed.
    const std::string policy = std::string(
                                       "default-src 'none'; script-src 'unsafe-inline'; "
                                       "style-src 'unsafe-inline'; img-src data:; connect-src ") +
                               (served ? "'self'" : "'none'") +
                               "; base-uri 'none'; form-action 'none'";
    std::string page;
    // Room for the data plus a round figure for the rest; the string still grows if that is too
    // little.
    page.reserve(dataJson.size() + 65536);
    page += "<!DOCTYPE html>\n";
    page += kViewWrittenMark;
    page += "\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"" +
            policy +
            "\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"color-scheme\" content=\"light dark\">\n"
            "<link rel=\"icon\" href=\"data:,\">\n"
            "<title>vibdesc view: " +
            HtmlEscaped(title) + "</title>\n<style>\n";
    page += kViewPageCss;
    page += "</style>\n</head>\n<body>\n"
            "<noscript><p>This page draws the waves with its script, which the browser does not "
            "run. <code>vibdesc dump --format text</code> prints the same records.</p></noscript>\n"
            "<script type=\"application/json\" id=\"vibdesc-data\">";
    // Must come before the script, which runs as soon as the parser reaches it and could not find
    // an element further down.
    page += dataJson;
    page += "</script>\n<script>\n";
    page += kViewPageJs;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

}  // namespace vibdesc
