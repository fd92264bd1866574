/*
 * Passes HTML escaping through to the shared text library.
 */
#include "platform/web/Html.h"

#include "platform/text/HtmlEscape.h"

namespace web {

std::string Escape(std::string_view text) { return text::EscapeHtml(text); }

}  // namespace web
