#include "platform/web/ClientAddress.h"

#include <Poco/String.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace web {

namespace {

// IPv4 peers of a listener on every interface arrive as ::ffff:a.b.c.d: compared as a.b.c.d.
Poco::Net::IPAddress Plain(const Poco::Net::IPAddress& a) {
  if (a.family() == Poco::Net::IPAddress::IPv6 && a.isIPv4Mapped())
    return Poco::Net::IPAddress(static_cast<const unsigned char*>(a.addr()) + 12, 4);
  return a;
}

std::optional<Poco::Net::IPAddress> Parse(std::string_view text) {
  Poco::Net::IPAddress a;
  if (text.empty() || !Poco::Net::IPAddress::tryParse(std::string(text), a)) return std::nullopt;
  return Plain(a);
}

// The entries of comma- or space-separated text, without empty ones.
std::vector<std::string_view> Entries(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find_first_of(separators, at), text.size());
    std::string_view entry = text.substr(at, end - at);
    while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t')) entry.remove_prefix(1);
    while (!entry.empty() && (entry.back() == ' ' || entry.back() == '\t')) entry.remove_suffix(1);
    if (!entry.empty()) out.push_back(entry);
    at = end + 1;
  }
  return out;
}

}  // namespace

TrustedProxies::TrustedProxies(std::string_view list) {
  for (std::string_view entry : Entries(list, ", \t")) {
    const auto a = Parse(entry);
    if (!a) throw std::invalid_argument("\"" + std::string(entry) + "\" is not an IP address");
    addresses_.push_back(*a);
  }
}

bool TrustedProxies::Contains(const Poco::Net::IPAddress& address) const {
  const Poco::Net::IPAddress plain = Plain(address);
  return std::find(addresses_.begin(), addresses_.end(), plain) != addresses_.end();
}

Poco::Net::IPAddress TrustedProxies::ClientOf(const Poco::Net::IPAddress& peer,
                                              const std::vector<std::string>& forwardedFor) const {
  Poco::Net::IPAddress client = Plain(peer);
  if (!Contains(client)) return client;
  std::vector<std::string_view> hops;
  for (const auto& value : forwardedFor)
    for (std::string_view entry : Entries(value, ",")) hops.push_back(entry);
  // From the nearest hop back: each entry was written by the proxy after it, which is trusted so far.
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    const auto hop = Parse(*it);
    if (!hop) break;  // not an address: what stands before it cannot be believed either
    client = *hop;
    if (!Contains(client)) break;
  }
  return client;
}

Poco::Net::IPAddress TrustedProxies::ClientOf(const Poco::Net::HTTPServerRequest& req) const {
  const Poco::Net::IPAddress peer = req.clientAddress().host();
  if (Empty()) return peer;
  std::vector<std::string> forwardedFor;
  for (auto it = req.find("X-Forwarded-For"); it != req.end() && Poco::icompare(it->first, "X-Forwarded-For") == 0;
       ++it)
    forwardedFor.push_back(it->second);
  return ClientOf(peer, forwardedFor);
}

}  // namespace web
