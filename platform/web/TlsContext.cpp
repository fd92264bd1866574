#include "platform/web/TlsContext.h"

#include <Poco/Crypto/X509Certificate.h>
#include <Poco/Net/SSLManager.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "platform/web/ServerError.h"

namespace web {
namespace {

std::string OpenSslErrors() {
  std::string text;
  while (unsigned long e = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

void RequireFile(const std::string& setting, const std::string& path) {
  std::error_code ec;
  if (path.empty()) throw ServerError(setting + ": no file given");
  if (!std::filesystem::is_regular_file(path, ec)) throw ServerError(setting + ": file not found: " + path);
}

int PassphraseCallback(char* buf, int size, int, void* user) {
  const auto* pass = static_cast<const std::string*>(user);
  const int n = static_cast<int>(std::min<size_t>(pass->size(), static_cast<size_t>(size)));
  std::memcpy(buf, pass->data(), static_cast<size_t>(n));
  return n;
}

struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };

bool IsEncryptedPem(const std::string& keyFile) {
  std::ifstream in(keyFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos ||
         text.find("Proc-Type: 4,ENCRYPTED") != std::string::npos;
}

// The key is read here, with a callback that always answers, so OpenSSL never asks on a terminal.
std::unique_ptr<EVP_PKEY, PkeyFree> ReadKey(const std::string& keyFile, const std::string& pass) {
  std::unique_ptr<BIO, BioFree> bio(BIO_new_file(keyFile.c_str(), "r"));
  if (!bio) throw ServerError("[SSL] KeyFile: cannot open " + keyFile);
  std::string phrase = pass;
  std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, PassphraseCallback, &phrase));
  if (!key) {
    const std::string why = OpenSslErrors();
    // A wrong pass phrase does not always fail the padding check ("bad decrypt"): about one time in 256 the
    // decrypted bytes fail as ASN.1 instead. An encrypted key that does not open is a pass phrase matter either way.
    if (why.find("bad decrypt") != std::string::npos || why.find("maybe wrong password") != std::string::npos ||
        IsEncryptedPem(keyFile))
      throw ServerError("[SSL] SSLPassword: the pass phrase does not open the key file " + keyFile);
    throw ServerError("[SSL] KeyFile: cannot read the private key in " + keyFile + ": " + why);
  }
  return key;
}

}  // namespace

Poco::Net::Context::Ptr MakeServerTlsContext(const ServerOptions& options) {
  static std::once_flag initialised;
  std::call_once(initialised, [] { Poco::Net::initializeSSL(); });

  RequireFile("[SSL] CertFile", options.CertFile);
  RequireFile("[SSL] KeyFile", options.KeyFile);
  if (!options.RootCertFile.empty()) RequireFile("[SSL] RootCertFile", options.RootCertFile);
  ERR_clear_error();

  Poco::Net::Context::Params params;
  params.verificationMode = Poco::Net::Context::VERIFY_NONE;  // browsers bring no client certificate
  params.verificationDepth = 0;
  // POCO's default 1024-bit DH parameters are refused by OpenSSL 3 and leave a misleading error behind.
  params.dhUse2048Bits = true;
  params.cipherList = "HIGH:!aNULL:!eNULL:!MD5:!RC4:!3DES";
  Poco::Net::Context::Ptr ctx = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, params);
  ctx->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);

  try {
    ctx->useCertificate(Poco::Crypto::X509Certificate(options.CertFile));
  } catch (const Poco::Exception& e) {
    throw ServerError("[SSL] CertFile: cannot read the certificate " + options.CertFile + ": " + e.displayText());
  }
  if (!options.RootCertFile.empty()) {
    try {
      ctx->addChainCertificate(Poco::Crypto::X509Certificate(options.RootCertFile));
    } catch (const Poco::Exception& e) {
      throw ServerError("[SSL] RootCertFile: cannot read the certificate " + options.RootCertFile + ": " +
                        e.displayText());
    }
  }
  auto key = ReadKey(options.KeyFile, options.KeyPassword);
  SSL_CTX* ssl = ctx->sslContext();
  if (SSL_CTX_use_PrivateKey(ssl, key.get()) != 1 || SSL_CTX_check_private_key(ssl) != 1)
    throw ServerError("[SSL] KeyFile: the key in " + options.KeyFile + " does not belong to the certificate " +
                      options.CertFile + ": " + OpenSslErrors());
  return ctx;
}

}  // namespace web
