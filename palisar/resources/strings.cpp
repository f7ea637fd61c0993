// SPDX-License-Identifier: Apache-2.0
// Palisar's message catalogue: every text the security library shows, by id.
#include "palisar/resources/strings_p.h"

namespace {

// Each entry pairs a numeric id with its text; the ids ascend in the order written with no
// repeats, and an id left out (22001, or 22044 to 22049) simply has no text. Equal texts can sit
// under different ids, as "Issuer" does at 22105, 22306 and 22322, so the id, not the wording,
// tells them apart. Verification results are 22000 plus the code, so code 10 gives 22010,
// "Certificate has expired". Texts with printf conversions, such as 22365 (%s, %lu, %4.2f, %6.2f),
// need arguments of those types in that order. File-dialog filters alternate label and pattern
// between '|' separators.
const TStringEntry kEntries[] = {
    // verification results (22000 + verification code)
    {22000, "This certificate is valid"},
    {22002, "Certificate Issuer could not be found"},
    {22003, " The Certificate Revogation List (CRL) could not be found"},
    {22004, "Unable to decrypt certificate signature"},
    {22005, "Unable to decrypt CRL signature"},
    {22006, "Unable to decode Issuer Public Key"},
    {22007, "Certificate signature failure"},
    {22008, "CRL signature failure"},
    {22009, "Certificate is not yet valid"},
    {22010, "Certificate has expired"},
    {22011, "CRL is not yet valid"},
    {22012, "CRL has expired"},
    {22013, "Certificate not before date error"},
    {22014, "Certificate not after date error"},
    {22015, "CRL last update field error"},
    {22016, "CRL next update field error"},
    {22017, "Out of memory"},
    {22018, "Self signed certificate not found on Certificate Autorities list"},
    {22019, "Self signed Certificate in Certificate chain"},
    {22020, "Unable to get Issuer certificate locally"},
    {22021, "Unable to verify leaf signature"},
    {22022, "Certificate chain too long"},
    {22023, "Certificate is revoked"},
    {22024, "Invalid Certificate Autority (CA)"},
    {22025, "Certificate Restrictions path length exceeded"},
    {22026, "Certificate cannot be used: invalid purpose"},
    {22027, "Certificate untrusted for the purpose specified"},
    {22028, "Certificate rejected for the purpose specified"},
    {22029, "Issuer certificate subject mismatch"},
    {22030, "Authority key id and subject key mismatch"},
    {22031, "Authority key id issuer serial number mismatch"},
    {22032, "Issuer Certificate cannot permit this key usage"},
    {22033, "CRL issuer not found"},
    {22034, "Critical Extension not verified"},
    {22035, "Issuer certificate does not have CRL signature permission"},
    {22036, "CRL critical extension not verified"},
    {22037, "*************"},
    {22038, "Proxy maximum path exceeded"},
    {22039, "Digital signature not allowed to Certificate Key Usage"},
    {22040, " 'Proxy' Certificates not allowed"},
    {22041, "Invalid certificate extension"},
    {22042, "Invalid Certificate Policy Extension"},
    {22043, "Explicit policy extension not found"},
    {22050, "Application certificate verification error"},

    // statuses beyond the verification codes: name mismatch, not verified
    {22080, "Common name mismatch"},
    {22081, "Certificate not verified"},

    // certificate store folders and files, joined below the application directory
    {22090, "\\security\\certificates\\personal"},
    {22091, "\\security\\certificates\\other"},
    {22092, "\\security\\certificates\\intermediateCAs"},
    {22093, "\\security\\certificates\\trustedCAs"},
    {22094, "\\X509CertDB.mep"},
    {22095, "\\keys"},
    {22096, "evp"},
    {22097, "\\protected"},
    {22098, "\\exportable"},
    {22099, "\\security\\certificates\\crls"},

    // certificate fields
    {22101, "Version"},
    {22102, "Serial Number"},
    {22103, "Certificate Signature Algorithm"},
    {22104, "Certificate Signature"},
    {22105, "Issuer"},
    {22106, "Valid from"},
    {22107, "Valid to"},
    {22108, "Subject"},
    {22109, "Public Key"},
    {22110, "Hash Algorithm"},
    {22111, "Hash Code"},

    // certificate extensions
    {22112, "Authority Key ID"},
    {22113, "Key Usage"},
    {22114, "Subject Key ID"},
    {22115, "Key Usage Period"},
    {22116, "Policies"},
    {22117, "Policy Mappings"},
    {22118, "Alternative Subject"},
    {22119, "Alternative Issuer"},
    {22120, "Subject ID Attributes"},
    {22121, "Basic Constraints"},
    {22122, "Name Constraints"},
    {22123, "Policy Constraints"},
    {22124, "Extended Key Usage"},
    {22125, "CRL Distribution Point"},
    {22126, "AnyPolicy Inhibition"},
    {22127, "Incremental CRL"},
    {22128, "Netscape - Certificate Type"},
    {22129, "Netscape - Base URL"},
    {22130, "Netscape - URL Revocation"},
    {22131, "Netscape - CA URL Revocation"},
    {22132, "Netscape - Renewal URL"},
    {22133, "Netscape - CA Policy URL"},
    {22134, "Netscape - SSL Server Name"},
    {22135, "Netscape - Comment"},
    {22136, "Certificate Authority Information"},
    {22137, "Certificate unknow extension"},

    // general name types
    {22138, "Other Name"},
    {22139, "Eletronic Mail"},
    {22140, "DNS"},
    {22141, "X400 Directory"},
    {22142, "Directory Name"},
    {22143, "EDI"},
    {22144, "Internet Address (URI)"},
    {22145, "IP Address"},
    {22146, "RID"},

    // SSL connection states and errors
    {22201, "SSL no error"},
    {22202, "SSL connection closed"},
    {22203, "Unknow SSL version"},
    {22204, "SSL context is null"},
    {22205, "SSL socket is null"},
    {22206, "Socket descriptor cannot be associated to SSL conector"},
    {22207, "Pending SSL connection"},
    {22208, "Internal error - This error cannot occur on client software"},
    {22209, "Pending SSL read"},
    {22210, "Pending SSL write"},
    {22211, "Pending server certificate verification"},
    {22212, "SSL system error"},
    {22213, "SSL protocol error"},
    {22214, "SSL unknow error"},
    {22215, "SSL method not supported"},

    // security context and client certificate choice
    {22216, "Fatal Error: Security libraries not inited"},
    {22217, "SSL user authorization"},

    // certificate viewer: caption
    {22250, "Certificate Data"},

    // SSL cipher details
    {22301, "SSL Criptography Details"},
    {22302, "Method"},
    {22303, "Key Size"},
    {22304, "Version"},

    // certificate summary
    {22305, "Issued to"},
    {22306, "Issuer"},
    {22307, "Valid"},
    {22308, "From"},
    {22309, "  To"},
    {22311, "Server certificate not available"},
    {22312, "Subject not found"},
    {22313, "Issuer not found"},

    // basic constraints
    {22315, "Subject Type"},
    {22316, "Certificate Authority"},
    {22317, "Final Entity"},
    {22318, "Path length"},
    {22319, "None"},

    // key identifiers and key usage
    {22321, "Key Identifier"},
    {22322, "Issuer"},
    {22323, "Serial number"},
    {22324, "Key Usage"},
    {22325, "Digital signature"},
    {22326, "Non repudiation"},
    {22327, "Key encipher"},
    {22328, "Data encipher"},
    {22329, "Agreement"},
    {22330, "Certificate signature"},
    {22331, "CRL signature"},
    {22332, "Ciphering only"},
    {22333, "Deciphering only"},

    // extended key usage purposes
    {22334, "Server authentication"},
    {22335, "Client authentication"},
    {22336, "Code signature"},
    {22337, "Email protection"},
    {22338, "Time-Stamp"},
    {22339, "OCSP signature"},

    // Netscape certificate types
    {22340, "SSL client authentication"},
    {22341, "SSL server authentication"},
    {22342, "Client exclusive use"},
    {22343, "Object signature (applets,plugins,...)"},
    {22344, "Certificates signature (for SSL Servers)"},
    {22345, "Certificates signature (for SSL Clients)"},
    {22346, "Certificates signature (for Objects signing)"},

    // certificate policies
    {22347, "Certificate Policies"},
    {22348, "Policy"},
    {22349, "Policy Oid"},
    {22350, "Policy Qualifier"},
    {22351, "Policy Qualifier type"},
    {22352, "Notice"},
    {22353, "Notice issuer"},
    {22354, "Notice number"},
    {22355, "Notice text"},
    {22356, "Unknow"},
    {22357, "Empty Notice"},

    // extension details
    {22358, "Unknow key usage"},
    {22359, "Certificates Revoked List (CRL)"},
    {22361, "CRL distribution point"},
    {22362, "Distribution point name"},
    {22363, "Full name"},

    // revocation list download
    {22364, "%s\r\nCRL Distribution point is invalid"},
    {22365, "CRL: %s, containing %lu bytes, downloaded in %4.2f seconds, at speed rate of %6.2f Kb/sec."},

    // missing values, criticality and viewer tabs
    {22366, "Certificate signature not found"},
    {22369, "Access Information"},
    {22370, "Access Method"},
    {22371, "Critical"},
    {22372, "Non Critical"},
    {22373, "Extension not found"},
    {22376, "General"},
    {22377, "Details"},
    {22378, "Certification Path"},

    // viewer internal error
    {22399, "Certificado details number\r\nexceeds limit.\r\nInternal error."},

    // communication line and network information
    {22401, "Connection's Info"},
    {22402, "Network Info"},
    {22403, "Computer's Info"},
    {22405, "%s\nVersion: %d\nUpdate: %d\nMaximum connections: %d\n\nSystem:  \n%s"},
    {22406, "Computer Name:\n%s\n\nComputer IP Address:\n%s"},
    {22407, "Computer address: "},
    {22408, "Error %i - Name not available"},
    {22409, "Network system not ready"},
    {22410, "Communications Cluster version (Winsock) not supported"},
    {22411, "Communications Cluster version 1.1 (Winsock) not supported"},
    {22412, "Unknow error on Communications Cluster starting (Winsock)."},
    {22413, "Line Disconnect error"},
    {22414, "Internal error: Socket state is invalid"},

    // certificate selection
    {22482, "Select Certificate"},

    // certificate administration: purposes
    {22501, "<All>"},
    {22502, "Client Authentication (1.3.6.1.5.5.7.3.2)"},
    {22503, "Server Authentication (1.3.6.1.5.5.7.3.1)"},
    {22504, "Secure Mail           (1.3.6.1.5.5.7.3.4)"},
    {22505, "<Advanced purposes>"},

    // certificate administration: caption and list texts
    {22521, "Certificates Admin"},
    {22522, "Certificate not found"},
    {22527, "Certificates Authority"},
    {22529, "File not found"},

    // certificate administration: columns
    {22530, "Issued to"},
    {22531, "Issued by"},
    {22532, "Validity"},
    {22533, "Serial Number"},

    // private keys
    {22534, "Certificate Private Key"},
    {22535, "Access Password"},
    {22536, "Private Key does not belong to certificate"},
    {22537, "Private Key access not authorized"},

    // certificate administration: results and reports
    {22538, "Certificate not exported"},
    {22545, "Certificate not removed"},
    {22547, "Certificate removal operation error"},
    {22548, "Certificate will be removed. Are you sure ?"},
    {22549, "Certificate private key removed"},
    {22550, "Certificate private key not removed"},
    {22551, "Certificate private key not found"},
    {22552, "Certificate/CRL was not imported"},
    {22554, "Certofocate Private key was not stored"},
    {22555, "1(one) certificate was imported"},
    {22556, "%i certificados were imported"},
    {22557, "Certificate Admin: Internal error.\r\nRegister on Call Center the above code."},
    {22558, "No certificate was imported"},
    {22559, "Invalid Password"},
    {22560, "%i Certificates Revoked List(CRL) were imported"},
    {22561, "1(one) Certificates Revoked List(CRL) was imported"},
    {22562, "Certificates Revoked List(CRL) wasn't imported"},

    // certificate administration: tabs
    {22563, "Personal"},
    {22564, "Other Certificates"},
    {22565, "Intermediate CAs"},
    {22566, "Trusted CAs"},

    // certificate import
    {22651, "Certificates importing"},
    {22652, "Personal Information Exchange|*.pfx;*.p12|Certificados X509 Base64 Encoded|*.pem;*.cer;*crt|Arquivos de Certificados PKCS#7|*.p7b;*.spc|Lista de Certificados Revogados (CRL)|*.crl|Todos os Arquivos|*.*|"},
    {22654, "Certificates importing internal error.\r\nPlease, inform to the Call Center the above code."},
    {22655, "This certificate file extension isn't supported"},
    {22659, "Certificate is already stored.\r\nRemove it before importing again"},
    {22660, "Certificates Revoked List(CRL) being imported. Are you sure ?"},

    // private key import
    {22751, "Private Key importing"},
    {22752, "Password and its repetition are not equal. Try again."},
    {22753, "Private Key importing internal error.\r\nPlease, inform to the Call Center the above code."},

    // certificate export
    {22821, "Certificates exporting"},
    {22822, "Base64  Encoded certificates (*.cer)|*.cer|All Files|*.*|"},
    {22823, "PKCS#7  Packaged certificates(*.p7b)|*.p7b|All Files|*.*|"},
    {22824, "PKCS#12 Personal Information (*.pfx)|*.pfx|All Files|*.*|"},
    {22826, "Certificates exporting internal error.\r\nPlease, inform to the Call Center the above code."},
    {22827, "This certificate file extension is not supported"},
    {22828, "Certificate exporting error"},
    {22830, "Certificate chain is not available"},
    {22831, "Certificate successfully exported"},

    // security alert verdicts
    {22860, "The certificate was issued by an company that you choose to trust."},
    {22861, "The certificate was issued by an company that you choose not to trust. Verify the certificate using the 'Show' button."},
    {22862, "The certificate date is valid."},
    {22863, "The certificate date is expired or is not yet valid."},
    {22864, "The certificate has an valid subject that corresponds to the host name that is being connected."},
    {22865, "The certificate has an invalid subject or it does not correspond to the host name that is being connected."},

    // the palisar tool
    {22900, "Is a folder, not a certificate file"},
    {22901, "Holds no certificate (neither PEM nor DER)"},
    {22902, "No display: neither DISPLAY nor WAYLAND_DISPLAY is set, and QT_QPA_PLATFORM names no platform. Run 'palisar admin --offscreen' to draw nowhere."},

    // client certificates without anyone to ask
    {22930, "The host requires a client certificate"},
    {22931, "The client certificate could not be used"},
    {22932, "The client certificate file cannot be read"},
    {22933, "A password is needed to protect the private key"},
    {22934, "Private key stored"},
    {22935, "Imported into"},
    {22936, "Removed from"},
    {22937, "The private key is not exportable"},
    {22938, "Password"},
    {22939, "A password is needed: give --password or --password-file, or run on a terminal"},

    // the secure line against a hostile network: host-name check, truncation, time-outs
    {22940, "Host name"},
    {22941, "DNS names"},
    {22942, "IP addresses"},
    {22943, "Common name"},
    {22944, "none"},
    {22945, "RFC 6125 rule: alternative names first, the common name only without DNS names"},
    {22946, "legacy rule: the host text anywhere in the common name"},
    {22947, "SSL connection truncated: the host's data ended in the middle of a record"},
    {22948, "SSL handshake timed out: the host did not complete it in the time allowed"},
};

}  // namespace

// The count is the array's size over one entry's size, worked out at compile time, so it follows
// the array as entries are added or removed with no separate number to keep in step. The table is
// defined under palisar::detail, outside the unnamed namespace, so the entries stay private to
// this file while the table is reachable through the declaration in strings_p.h.
const TStringTable palisar::detail::kStringTable = {kEntries, sizeof kEntries / sizeof kEntries[0]};
