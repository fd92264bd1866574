#pragma once

#include <string>

namespace os {

// This machine's IPv4 address as text: the first address of an interface that is up and not the loopback one;
// "127.0.0.1" when there is none.
std::string LocalIp();

}  // namespace os
