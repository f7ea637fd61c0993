// SPDX-License-Identifier: Apache-2.0
// The certificate model in one include: identifiers, names, extensions, certificates.
#pragma once

#include "palisar/x509/veskx509cert.h"
#include "palisar/x509/veskx509ext.h"
#include "palisar/x509/veskx509name.h"
#include "palisar/x509/veskx509oid.h"
#include "palisar/x509/veskx509policy.h"
