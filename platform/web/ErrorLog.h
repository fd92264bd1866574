#pragma once
// Where the web layer's messages go: every message of the POCO logger "web" (a failed handler, a failed session
// creation, a failed request) reaches one sink, the server's error log, prefixed with the session it belongs to
// when it was written inside a session's request.
#include <functional>
#include <string>

namespace web {

using LogSink = std::function<void(const std::string&)>;

// From now on the "web" messages go to `sink`; empty: they are dropped.
void SetLogSink(LogSink sink);

// "session #7 (127.0.0.1): " on a thread serving a session's request, else "". Never the session's id.
std::string SessionLogPrefix();

}  // namespace web
