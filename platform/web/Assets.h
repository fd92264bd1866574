#pragma once
#include <string_view>

namespace web {

// The browser client and its style sheet, compiled into the program (served under /assets/).
std::string_view ClientScript();
std::string_view StyleSheet();

}  // namespace web
