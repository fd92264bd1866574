#include "platform/os/LocalIp.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

TEST(LocalIp, IsAnIpv4AddressOfThisMachine) {
  const std::string ip = os::LocalIp();
  in_addr address{};
  EXPECT_EQ(inet_pton(AF_INET, ip.c_str(), &address), 1) << ip;
}
