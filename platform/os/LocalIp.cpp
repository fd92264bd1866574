/*
 * Picks the machine's own IPv4 address as text: LocalIp fetches the interface list with
 * getifaddrs, and LocalIpOf chooses from it, so tests can hand LocalIpOf a list of their own.
 */
#include "platform/os/LocalIp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <memory>

namespace os {

std::string LocalIp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return LocalIpOf(nullptr);
  // The list is freed only after LocalIpOf has built its result from it.
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
  return LocalIpOf(list);
}

std::string LocalIpOf(const ifaddrs* list) {
  const std::string address = "127.0.0.1";
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return text;
  }
  return address;
}

}  // namespace os
