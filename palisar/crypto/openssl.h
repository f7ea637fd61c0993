// SPDX-License-Identifier: Apache-2.0
// The one way the security library includes OpenSSL: 3.0 or later, or no build.
#pragma once

#include <openssl/opensslv.h>

#if OPENSSL_VERSION_MAJOR < 3
#error "The security library needs OpenSSL 3.0 or later"
#endif

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
