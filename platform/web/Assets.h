#pragma once
#include <string_view>

namespace web {

// The browser client and its style sheet, compiled into the program (served under /assets/).
std::string_view ClientScript();
std::string_view StyleSheet();
// The portal's own short help page (/assets/help.html), the default of the main page's help button.
std::string_view HelpPage();

}  // namespace web
