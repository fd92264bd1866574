#pragma once
// Requests as the portal's page sends them, for the benchmarks that drive a server over HTTP.
#include <Poco/Net/HTTPCookie.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/NameValueCollection.h>

#include <string>
#include <vector>

namespace bench_web {

// Kept alive, with the session cookie when there is one; a POST carries a JSON body of `bodySize` and the token.
inline Poco::Net::HTTPRequest PortalRequest(const std::string& method, const std::string& path,
                                            const std::string& cookie, const std::string& token,
                                            std::size_t bodySize) {
  Poco::Net::HTTPRequest req(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
  req.setKeepAlive(true);
  if (!cookie.empty()) {
    Poco::Net::NameValueCollection c;
    c.add("_kr_session", cookie);
    req.setCookies(c);
  }
  if (method == "POST") {
    req.setContentType("application/json");
    req.set("X-KR-Token", token);
    req.setContentLength(static_cast<std::streamsize>(bodySize));
  }
  return req;
}

// The session cookie the answer sets, if it sets one.
inline void TakeSessionCookie(const Poco::Net::HTTPResponse& resp, std::string& cookie) {
  std::vector<Poco::Net::HTTPCookie> set;
  resp.getCookies(set);
  for (const auto& c : set)
    if (c.getName() == "_kr_session") cookie = c.getValue();
}

}  // namespace bench_web
