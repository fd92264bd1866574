#pragma once
// The mail layer's settings for [Mail] values: the one mapping that the server's reminder mails and the
// configuration tool's test mail both use.
#include <string>

#include "core/settings/ServerSettings.h"
#include "platform/mail/Settings.h"

// SMTPAuthType and UseTLS outside their ranges (a list without a selection: -1) give the layer's defaults. SSLMode
// and OpenSSLDefaultPort have no meaning for this client; SSLMethod always negotiates TLS 1.2 or newer. `caFile`:
// trusted authorities for the server's certificate; empty: the system's.
mail::Settings MailLayerSettings(const ServerSettings::MailSection& mail, const std::string& caFile);
