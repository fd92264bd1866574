#pragma once
// The client's address of a request. A connection from a trusted reverse proxy carries the client's address in
// X-Forwarded-For: each proxy appends the address it received the request from, so only the entries a trusted
// proxy added can be believed, and the client is the last entry that no trusted proxy sent.

#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/IPAddress.h>

#include <string>
#include <string_view>
#include <vector>

namespace web {

class TrustedProxies {
 public:
  TrustedProxies() = default;
  // IP addresses separated by commas or spaces. Throws std::invalid_argument naming an entry that is none.
  explicit TrustedProxies(std::string_view list);

  bool Empty() const { return addresses_.empty(); }
  bool Contains(const Poco::Net::IPAddress& address) const;
  // The client of a request that came from `peer` with these X-Forwarded-For values, in the order received.
  Poco::Net::IPAddress ClientOf(const Poco::Net::IPAddress& peer, const std::vector<std::string>& forwardedFor) const;
  Poco::Net::IPAddress ClientOf(const Poco::Net::HTTPServerRequest& req) const;

 private:
  std::vector<Poco::Net::IPAddress> addresses_;
};

}  // namespace web
