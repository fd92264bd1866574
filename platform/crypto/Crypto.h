#pragma once

// Everything of platform/crypto in one include.
#include "platform/crypto/Base64.h"
#include "platform/crypto/Blowfish.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/ProtectedValue.h"
#include "platform/crypto/Random.h"
