#pragma once
// What the HTTP(S) listener and the session layer need from the server's settings. The server module fills
// it from Server.ini; tests fill it directly.

#include <filesystem>
#include <string>

namespace web {

struct ServerOptions {
  int Port = 8077;                        // [Server] Port; 0 picks a free port (tests)
  std::string BindAddress;                // empty: every interface; tests use "127.0.0.1"
  int MaxConnections = 500;               // [Restrictions] MaxConnections: simultaneous connections
  int ConnectionTimeoutSeconds = 120;     // [Restrictions] ConnectionTimeout: idle keep-alive time
  // A request's head and body must arrive within RequestSeconds of its first byte, plus one second for each
  // RequestBytesPerSecond bytes it brought; a connection that misses the deadline is closed. Its answer is held to
  // the same: each wait for the client to take more ends within RequestSeconds, the whole answer within
  // RequestSeconds plus one second for each RequestBytesPerSecond bytes sent.
  int RequestSeconds = 30;
  int RequestBytesPerSecond = 16384;
  // Requests served at once (more wait in line); 0: four per processor, at least 32, at most 256. A request that
  // waits for its client or for another request of its session leaves its place to the next meanwhile.
  int ServingThreads = 0;
  int ServingThreadIdleMs = 60000;        // an idle serving thread ends after this (two are kept)
  std::string Title;                      // the page title of every session
  int NodeNumber = 0;                     // this server's node among several on one database (the monitor names it)

  bool EnableSSL = false;                 // [SSL] EnableSSL: HTTPS instead of HTTP
  std::string CertFile, RootCertFile, KeyFile;
  std::string KeyPassword;                // [SSL] SSLPassword, already unprotected
  int SSLVersion = 4;                     // [SSL] SSLVersion: every value negotiates TLS 1.2 or newer

  int MaxSessions = 250;                  // [Restrictions] MaxSessions
  int SessionTimeoutMs = 600000;          // [Restrictions] SessionTimeout
  int AjaxTimeoutMs = 300000;             // [Restrictions] AjaxTimeout: the browser's wait for one answer
  int SessionRestrictions = 1;            // 0 none, 2 one per computer, any other one per client address
  // [Server] TrustedProxies: the reverse proxies whose X-Forwarded-For names the client (ClientAddress.h)
  std::string TrustedProxies;

  std::filesystem::path StartPath;        // the portal folder
  std::filesystem::path TempPath;         // sessions' folders live here; served under /temp/
};

// True when the value names a protocol older than TLS 1.2 (it still negotiates TLS 1.2 or newer).
inline bool NamesOldTlsVersion(int sslVersion) { return sslVersion != 2 && sslVersion != 4; }

}  // namespace web
