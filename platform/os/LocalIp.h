#pragma once

#include <string>

struct ifaddrs;

namespace os {

// This machine's IPv4 address as text: the first address of an interface that is up and not the loopback one;
// "127.0.0.1" when there is none.
std::string LocalIp();
// The same choice over an interface list such as getifaddrs gives (null: none).
std::string LocalIpOf(const ::ifaddrs* list);

}  // namespace os
