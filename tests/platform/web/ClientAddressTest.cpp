// The client's address behind trusted reverse proxies: X-Forwarded-For is believed only as far as trusted proxies
// wrote it.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/web/ClientAddress.h"

using web::TrustedProxies;
using Poco::Net::IPAddress;

namespace {

// Each case gives the listed proxies as one string, the peer that opened the connection, the
// X-Forwarded-For values in arrival order, and the address ClientOf must return. The cases expect
// entries to be walked from the right: listed addresses are passed over, and the first unlisted
// one is the client. An unreadable entry stops the walk at the hop that wrote it, and when every
// entry is listed the leftmost is taken.
TEST(ClientAddress, LastEntryNoTrustedProxySent) {
  const struct {
    const char* what;
    const char* trusted;
    const char* peer;
    std::vector<std::string> forwardedFor;
    const char* client;
  } cases[] = {
      {"no list: the header is ignored", "", "10.0.0.9", {"203.0.113.7"}, "10.0.0.9"},
      {"listed proxy, one entry", "10.0.0.9", "10.0.0.9", {"203.0.113.7"}, "203.0.113.7"},
      {"listed proxy, no header", "10.0.0.9", "10.0.0.9", {}, "10.0.0.9"},
      {"listed proxy, several entries: the client's own forged ones are passed over", "10.0.0.9", "10.0.0.9",
       {"1.1.1.1, 2.2.2.2,203.0.113.7"}, "203.0.113.7"},
      {"two listed proxies in a row", "10.0.0.9 10.0.0.8", "10.0.0.9", {"1.1.1.1, 203.0.113.7, 10.0.0.8"},
       "203.0.113.7"},
      {"several headers count in order", "10.0.0.9,10.0.0.8", "10.0.0.9", {"1.1.1.1, 203.0.113.7", "10.0.0.8"},
       "203.0.113.7"},
      {"every entry trusted: the first", "10.0.0.9, 10.0.0.8", "10.0.0.9", {"10.0.0.8"}, "10.0.0.8"},
      {"unlisted sender with a forged header", "10.0.0.9", "198.51.100.4", {"127.0.0.1"}, "198.51.100.4"},
      {"garbage entry: the hop that wrote it", "10.0.0.9", "10.0.0.9", {"203.0.113.7, unknown"}, "10.0.0.9"},
      {"garbage before the client", "10.0.0.9", "10.0.0.9", {"<script>, 203.0.113.7"}, "203.0.113.7"},
      {"IPv6 client", "::1", "::1", {"2001:db8::5"}, "2001:db8::5"},
      {"mapped IPv4 peer matches its IPv4 entry", "127.0.0.1", "::ffff:127.0.0.1", {"203.0.113.7"}, "203.0.113.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TrustedProxies proxies(c.trusted);
    EXPECT_EQ(proxies.ClientOf(IPAddress(c.peer), c.forwardedFor), IPAddress(c.client));
  }
}

// Blank lists and lists of only separators give an empty set. A host name, a CIDR range or an
// octet such as 300 must throw std::invalid_argument whose message says the entry is not an IP
// address.
TEST(ClientAddress, ListThatNamesSomethingElseIsRefused) {
  EXPECT_TRUE(TrustedProxies("").Empty());
  EXPECT_TRUE(TrustedProxies(" , ").Empty());
  for (const char* bad : {"proxy.example.test", "10.0.0.0/8", "10.0.0.9, 300.1.1.1"}) {
    SCOPED_TRACE(bad);
    try {
      TrustedProxies{bad};
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("is not an IP address"), std::string::npos);
    }
  }
}

}  // namespace
