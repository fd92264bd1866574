#include "platform/web/TlsContext.h"

#include <Poco/Crypto/X509Certificate.h>
#include <Poco/Net/SSLManager.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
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

// TLS 1.2 as Mozilla's "intermediate" server configuration has it: forward secrecy and AEAD only, in the
// server's order. TLS 1.3 keeps OpenSSL's suites.
constexpr const char* kTls12Suites =
    "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
    "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305:"
    "DHE-RSA-AES128-GCM-SHA256:DHE-RSA-AES256-GCM-SHA384:DHE-RSA-CHACHA20-POLY1305";

// DHE on the RFC 7919 group ffdhe2048 in place of the fixed prime POCO sets.
void UseFfdhe2048(SSL_CTX* ssl) {
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr),
                                                                 EVP_PKEY_CTX_free);
  char group[] = "ffdhe2048";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0), OSSL_PARAM_END};
  EVP_PKEY* dh = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &dh, EVP_PKEY_KEY_PARAMETERS, params) != 1)
    throw ServerError("[SSL]: cannot make the DH group ffdhe2048: " + OpenSslErrors());
  if (SSL_CTX_set0_tmp_dh_pkey(ssl, dh) != 1) {
    EVP_PKEY_free(dh);
    throw ServerError("[SSL]: cannot use the DH group ffdhe2048: " + OpenSslErrors());
  }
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
  params.cipherList = kTls12Suites;
  Poco::Net::Context::Ptr ctx = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, params);
  ctx->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
  SSL_CTX* ssl = ctx->sslContext();
  SSL_CTX_set_options(ssl, SSL_OP_CIPHER_SERVER_PREFERENCE);
  UseFfdhe2048(ssl);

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
  if (SSL_CTX_use_PrivateKey(ssl, key.get()) != 1 || SSL_CTX_check_private_key(ssl) != 1)
    throw ServerError("[SSL] KeyFile: the key in " + options.KeyFile + " does not belong to the certificate " +
                      options.CertFile + ": " + OpenSslErrors());
  return ctx;
}

}  // namespace web
