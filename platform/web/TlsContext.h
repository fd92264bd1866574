#pragma once
#include <Poco/Net/Context.h>

#include "platform/web/ServerOptions.h"

namespace web {

// The server's TLS context from [SSL]: certificate, optional root (chain) certificate, key opened with the pass
// phrase. Whatever SSLVersion says, only TLS 1.2 or newer is negotiated. Throws ServerError naming the setting.
Poco::Net::Context::Ptr MakeServerTlsContext(const ServerOptions& options);

}  // namespace web
