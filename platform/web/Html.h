#pragma once
#include <string>
#include <string_view>

namespace web {

// Text for HTML content and attribute values: & < > " ' become entities.
std::string Escape(std::string_view text);

}  // namespace web
