/*
 * Tests that LocalIpOf picks the first IPv4 address in list order that is up and not loopback,
 * falling back to 127.0.0.1. Hand-built lists for this come from the Interfaces builder. The live
 * test compares LocalIp with the machine's own getifaddrs list.
 */
#include "platform/os/LocalIp.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace {

// A hand-made interface list, in the order getifaddrs would give it.
class Interfaces {
 public:
  // Each call appends one address and one list node, and links the previous node to the new one.
  Interfaces& Add(const char* name, int family, const char* address, unsigned flags) {
    // Value-initialized, so unused bytes are zero. Elements of a deque keep their addresses when
    // more are appended at the end, so earlier ifa_addr and ifa_next pointers stay valid.
    auto& storage = addresses_.emplace_back();
    if (family == AF_INET) {
      auto* in = reinterpret_cast<sockaddr_in*>(&storage);
      in->sin_family = AF_INET;
      inet_pton(AF_INET, address, &in->sin_addr);
    } else {
      auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
      in6->sin6_family = AF_INET6;
      inet_pton(AF_INET6, address, &in6->sin6_addr);
    }
    ifaddrs& entry = entries_.emplace_back();
    // ifa_name is a non-const char*; the caller's string must outlive the list, which string
    // literals do.
    entry.ifa_name = const_cast<char*>(name);
    entry.ifa_flags = flags;
    entry.ifa_addr = reinterpret_cast<sockaddr*>(&storage);
    if (entries_.size() > 1) entries_[entries_.size() - 2].ifa_next = &entry;
    return *this;
  }
  // An empty builder gives a null list, the same shape getifaddrs gives when there are no
  // interfaces.
  const ifaddrs* List() const { return entries_.empty() ? nullptr : &entries_.front(); }

 private:
  std::deque<sockaddr_storage> addresses_;
  std::deque<ifaddrs> entries_;
};

}  // namespace

TEST(LocalIp, TheFirstUpIpv4InterfaceThatIsNotTheLoopback) {
  Interfaces none;
  EXPECT_EQ(os::LocalIpOf(none.List()), "127.0.0.1");

  Interfaces only;
  only.Add("lo", AF_INET, "127.0.0.1", IFF_UP | IFF_LOOPBACK).Add("eth1", AF_INET, "10.1.2.3", 0);  // eth1 is down
  EXPECT_EQ(os::LocalIpOf(only.List()), "127.0.0.1");

  Interfaces mixed;
  mixed.Add("lo", AF_INET, "127.0.0.1", IFF_UP | IFF_LOOPBACK)
      .Add("eth0", AF_INET6, "fe80::1", IFF_UP)
      .Add("eth1", AF_INET, "10.1.2.3", 0)
      .Add("eth2", AF_INET, "192.0.2.7", IFF_UP)
      .Add("eth3", AF_INET, "198.51.100.9", IFF_UP);
  // eth0 is IPv6 and eth1 is down; eth2 is the first to qualify, so eth3 is never reached.
  EXPECT_EQ(os::LocalIpOf(mixed.List()), "192.0.2.7");
}

TEST(LocalIp, ThisMachineGivesOneOfItsOwnAddresses) {
  ifaddrs* list = nullptr;
  ASSERT_EQ(getifaddrs(&list), 0);
  // Frees the list on every way out of the test, failed assertions included.
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
  const std::string ip = os::LocalIp();
  bool own = ip == "127.0.0.1";
  bool hasOther = false;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // ifa_addr can be null for some interfaces, and only IPv4 entries count for both checks.
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
    if (ip == text) own = true;
    if ((a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK)) hasOther = true;
  }
  EXPECT_TRUE(own) << ip;
  if (hasOther) {
    // Loopback is acceptable only when no IPv4 interface is up apart from loopback.
    EXPECT_NE(ip, "127.0.0.1") << "the machine has an interface that is up";
  }
}
