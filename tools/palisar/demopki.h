// SPDX-License-Identifier: Apache-2.0
// The main job's generated authority and server certificate, made with OpenSSL directly.
#pragma once

#include <string>

#include "palisar/crypto/opensslptr.h"

struct DemoPki {
  palisar::crypto::X509Ptr root;
  palisar::crypto::EvpPkeyPtr rootKey;
  palisar::crypto::X509Ptr leaf;
  palisar::crypto::EvpPkeyPtr leafKey;
};

// A self-signed root authority and a server certificate for host (subject CN and
// DNS name) signed by it, valid from an hour ago for a day, P-256 keys. False
// (with the reason on standard error) when OpenSSL refuses a step.
bool MakeDemoPki(const std::string& host, DemoPki& out);

// PEM files; the key file is readable by its owner only. False on failure.
bool WriteCertificatePem(const std::string& path, X509* certificate);
bool WriteKeyPem(const std::string& path, EVP_PKEY* key);
