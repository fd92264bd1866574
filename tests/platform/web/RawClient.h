#pragma once
// A client that writes any bytes at the front end, over plain TCP or through OpenSSL, and a self-signed
// certificate for HTTPS servers on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace webtest {

// A self-signed certificate for localhost/127.0.0.1 with a key encrypted under "s3cret".
struct Certificate {
  TempFolder dir{"kr-web"};
  std::filesystem::path cert = dir.path() / "cert.pem", key = dir.path() / "key.pem";
  Certificate() {
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -sha256 -days 30 -subj /CN=localhost "
                            "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" + key.string() +
                            "' -out '" + cert.string() + "' -passout pass:s3cret >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl req failed");
  }
};

inline const Certificate& SharedCertificate() {
  static Certificate c;
  return c;
}

// One connection to 127.0.0.1:port; under TLS the handshake runs in the constructor (`ciphers`, when given,
// is all the client offers for TLS 1.2, and TLS 1.3 is then not offered). Handshake() tells whether it passed.
class RawClient {
 public:
  RawClient(int port, bool tls, const std::string& ciphers = {}) {
    std::signal(SIGPIPE, SIG_IGN);  // the server may close before all is written
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
      throw std::runtime_error("cannot connect");
    timeval t{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    if (!tls) return;
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ciphers.empty()) {
      SSL_CTX_set_max_proto_version(ctx_, TLS1_2_VERSION);
      SSL_CTX_set_cipher_list(ctx_, ciphers.c_str());
    }
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    handshake_ = SSL_connect(ssl_) == 1;
    ERR_clear_error();
  }
  ~RawClient() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool Handshake() const { return handshake_; }
  std::string Cipher() const { return ssl_ ? SSL_get_cipher_name(ssl_) : ""; }
  // The group of the key exchange's server key ("ffdhe2048", "X25519", ...).
  std::string KeyGroup() const {
    EVP_PKEY* key = nullptr;
    if (!ssl_ || !SSL_get_peer_tmp_key(ssl_, &key)) return "";
    char name[64] = "";
    if (!EVP_PKEY_get_utf8_string_param(key, "group", name, sizeof name, nullptr))
      std::snprintf(name, sizeof name, "%s", OBJ_nid2sn(EVP_PKEY_get_base_id(key)));
    EVP_PKEY_free(key);
    return name;
  }

  void Send(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const int n = ssl_ ? SSL_write(ssl_, bytes.data() + at, static_cast<int>(bytes.size() - at))
                         : static_cast<int>(::send(fd_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL));
      if (n <= 0) return;  // the server has closed: what it answered is still to be read
      at += static_cast<std::size_t>(n);
    }
  }

  // Reads until `text` has arrived, the server closes or 5 s pass; false unless `text` came.
  bool ReadUntil(const std::string& text) {
    while (received.find(text) == std::string::npos)
      if (!ReadSome()) return false;
    return true;
  }
  // Reads until the server closes (or 5 s pass): true when it closed.
  bool ReadToEnd() {
    while (ReadSome()) {
    }
    return closed_;
  }

  std::string received;

 private:
  bool ReadSome() {
    char buf[16384];
    const int n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : static_cast<int>(::recv(fd_, buf, sizeof buf, 0));
    if (n > 0) {
      received.append(buf, static_cast<std::size_t>(n));
      return true;
    }
    closed_ = n == 0 || (ssl_ && SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN) || errno == ECONNRESET ||
              (ssl_ && SSL_get_error(ssl_, n) == SSL_ERROR_SSL);  // a closed TCP connection under TLS
    ERR_clear_error();
    return false;
  }

  int fd_ = -1;
  SSL_CTX* ctx_ = nullptr;
  SSL* ssl_ = nullptr;
  bool handshake_ = false, closed_ = false;
};

// The status codes of the answers in a stream of answers, in order.
inline std::vector<int> Statuses(const std::string& answers) {
  std::vector<int> out;
  const std::regex line("HTTP/1\\.[01] (\\d{3}) ");
  for (auto it = std::sregex_iterator(answers.begin(), answers.end(), line); it != std::sregex_iterator(); ++it)
    out.push_back(std::stoi((*it)[1]));
  return out;
}

}  // namespace webtest
