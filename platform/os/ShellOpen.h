#pragma once

#include <string>

namespace os {

// Opens `url` in the desktop's default browser through xdg-open, found on PATH (the URL is its one argument,
// never shell text). Does not wait for the browser; xdg-open is reaped when it ends. Throws OsError when
// xdg-open cannot be found or started.
void OpenUrl(const std::string& url);

}  // namespace os
