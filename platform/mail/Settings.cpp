/*
 * Maps the integer [Mail] keys onto the client's enums, with any unlisted value giving the default
 * shown in each switch.
 */
#include "platform/mail/Settings.h"

namespace mail {

TlsMode TlsModeFromUseTLS(int useTls) {
  switch (useTls) {
    case 1: return TlsMode::None;
    case 2: return TlsMode::StartTlsRequired;
    case 3: return TlsMode::StartTlsWhenOffered;
    default: return TlsMode::Implicit;
  }
}

AuthMode AuthModeFromSMTPAuthType(int authType) {
  switch (authType) {
    case 1: return AuthMode::None;
    case 2: return AuthMode::Sasl;
    default: return AuthMode::Password;
  }
}

// Value 3 (TLS 1.2) and 0 give nothing, so they are never logged as outdated.
std::optional<std::string_view> OutdatedSslMethodName(int sslMethod) {
  switch (sslMethod) {
    case 1: return "TLS 1.0";
    case 2: return "TLS 1.1";
    case 4: return "SSL 2";
    case 5: return "SSL 3";
    default: return std::nullopt;
  }
}

}  // namespace mail
