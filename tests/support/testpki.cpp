// SPDX-License-Identifier: Apache-2.0
// The test PKI: OpenSSL calls only, so the fixtures never depend on the code under test.
#include "tests/support/testpki.h"

#include <openssl/bio.h>
#include <openssl/conf.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vesktest {
namespace {

// Prints which step failed, plus OpenSSL's queued error stack, to stderr and then aborts the whole
// test program instead of returning an error, so callers of these helpers check nothing
// themselves.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "testpki: %s failed\n", what);
  ::ERR_print_errors_fp(stderr);
  std::abort();
}

// The one assertion the helpers use: a false condition ends the program through Fail, named by the
// given step.
void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Builds an OpenSSL INTEGER from big-endian magnitude bytes, so {0x01, 0x00} gives 256, and an
// empty vector becomes serial 1. The caller owns the result and frees it with ASN1_INTEGER_free.
ASN1_INTEGER* SerialOf(const std::vector<unsigned char>& bytes) {
  std::vector<unsigned char> b = bytes.empty() ? std::vector<unsigned char>{1} : bytes;
  BIGNUM* bn = ::BN_bin2bn(b.data(), static_cast<int>(b.size()), nullptr);
  ASN1_INTEGER* serial = ::BN_to_ASN1_INTEGER(bn, nullptr);
  ::BN_free(bn);
  Check(serial != nullptr, "serial");
  return serial;
}

// A bare file name has an empty parent, and nothing is created for it.
void MakeDirsFor(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
}

// Makes the folders first; the caller frees the BIO, which also closes the file.
BIO* OpenForWrite(const std::string& path) {
  MakeDirsFor(path);
  BIO* bio = ::BIO_new_file(path.c_str(), "wb");
  Check(bio != nullptr, "open for writing");
  return bio;
}

// Copies an encoding OpenSSL allocated and frees it.
std::vector<unsigned char> TakeDer(unsigned char* der, int length, const char* what) {
  // A length of zero or less is how an i2d call reports failure, so it aborts here before anything
  // is copied.
  Check(length > 0 && der != nullptr, what);
  std::vector<unsigned char> out(der, der + length);
  ::OPENSSL_free(der);
  return out;
}

// The test PKI holds its own reference on the default provider for the whole
// process: a security context that unloads its providers must not take away the
// algorithms the fixtures need.
void KeepDefaultProvider() {
  // The static initialiser runs once per process, so the provider is loaded a single time and the
  // handle is kept; later calls only re-check it.
  static OSSL_PROVIDER* provider = ::OSSL_PROVIDER_load(nullptr, "default");
  Check(provider != nullptr, "default provider");
}

}  // namespace

KeyPtr MakeKey(int rsaBits) {
  KeepDefaultProvider();
  // Any rsaBits above zero selects RSA of that size; zero or a negative value gives an EC P-256
  // key.
  EVP_PKEY* key = rsaBits > 0 ? ::EVP_RSA_gen(static_cast<unsigned>(rsaBits)) : ::EVP_EC_gen("P-256");
  Check(key != nullptr, "key generation");
  return KeyPtr(key);
}

Issued MakeCert(const CertSpec& profile, const Issued* issuer) {
  // Every certificate gets a fresh key from its spec, even when an issuer signs it; the issuer's
  // key is used only for the signature at the end.
  Issued out{CertPtr(::X509_new()), MakeKey(profile.rsaBits)};
  X509* x = out.cert.get();
  // The version field is zero-based: 0 encodes v1 and 2 encodes v3, so any spec version other than
  // 1 yields v3.
  Check(::X509_set_version(x, profile.version == 1 ? 0 : 2) == 1, "version");
  ASN1_INTEGER* serial = SerialOf(profile.serial);
  // A leading byte of 0x80 or more is taken as a negative serial, so tests can make one.
  if (!profile.serial.empty() && profile.serial[0] >= 0x80) serial->type = V_ASN1_NEG_INTEGER;
  Check(::X509_set_serialNumber(x, serial) == 1, "serial");
  ::ASN1_INTEGER_free(serial);

  X509_NAME* name = ::X509_get_subject_name(x);
  // profile.cn is used only when no explicit subject entries are given; with entries present it is
  // ignored.
  if (profile.subject.empty()) {
    Check(::X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(profile.cn.c_str()), -1, -1, 0) == 1,
          "subject");
  }
  // Entries are appended in the given order, which becomes the order of the name's components.
  for (const auto& [field, value] : profile.subject) {
    Check(::X509_NAME_add_entry_by_txt(name, field.c_str(), MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(value.c_str()), -1, -1, 0) == 1,
          "subject entry");
  }
  // With no issuer, the issuer name is the subject just built, which makes the certificate
  // self-signed.
  Check(::X509_set_issuer_name(x, issuer ? ::X509_get_subject_name(issuer->get()) : name) == 1, "issuer");
  // Times are offsets in seconds from the current clock: notBefore -3600 means one hour ago, and a
  // negative notAfter makes a certificate that has already expired.
  Check(::X509_gmtime_adj(::X509_getm_notBefore(x), profile.notBefore) != nullptr, "notBefore");
  Check(::X509_gmtime_adj(::X509_getm_notAfter(x), profile.notAfter) != nullptr, "notAfter");
  Check(::X509_set_pubkey(x, out.key.get()) == 1, "public key");

  // When configuration text is given, it is parsed into a CONF so extension values such as "@pol"
  // can resolve named sections; a parse error aborts.
  CONF* conf = nullptr;
  if (!profile.config.empty()) {
    conf = ::NCONF_new(nullptr);
    BIO* text = ::BIO_new_mem_buf(profile.config.data(), static_cast<int>(profile.config.size()));
    long line = 0;
    Check(::NCONF_load_bio(conf, text, &line) > 0, "configuration text");
    ::BIO_free(text);
  }
  X509V3_CTX ctx;
  // The context names the issuer certificate, or x itself when self-signed, together with the
  // subject, so extension values like "keyid:always" and "hash" can refer to them; the public key
  // was set above for that reason.
  X509V3_set_ctx(&ctx, issuer ? issuer->get() : x, x, nullptr, nullptr, 0);
  if (conf) X509V3_set_nconf(&ctx, conf);
  // Each (name, value) pair goes through OpenSSL's configuration-string parser in list order; an
  // unknown name or a bad value aborts, reporting the extension's name.
  for (const auto& [extName, value] : profile.extensions) {
    X509_EXTENSION* ext = ::X509V3_EXT_nconf(conf, &ctx, extName.c_str(), value.c_str());
    if (!ext) Fail(extName.c_str());
    Check(::X509_add_ext(x, ext, -1) == 1, "add extension");
    ::X509_EXTENSION_free(ext);
  }
  // Raw extensions are added after the parsed ones, with the given DER as the extension value
  // unchanged, so tests can place encodings the configuration syntax cannot express.
  for (const CertSpec::Raw& raw : profile.raw) {
    ASN1_OCTET_STRING* data = ::ASN1_OCTET_STRING_new();
    ::ASN1_OCTET_STRING_set(data, raw.der.data(), static_cast<int>(raw.der.size()));
    X509_EXTENSION* ext = ::X509_EXTENSION_create_by_NID(nullptr, raw.nid, raw.critical ? 1 : 0, data);
    Check(ext != nullptr, "raw extension");
    Check(::X509_add_ext(x, ext, -1) == 1, "add raw extension");
    ::X509_EXTENSION_free(ext);
    ::ASN1_OCTET_STRING_free(data);
  }
  ::NCONF_free(conf);

  // Uses the issuer's key when there is one and the certificate's own key otherwise; the digest is
  // always SHA-256.
  EVP_PKEY* signer = issuer ? issuer->key.get() : out.key.get();
  Check(::X509_sign(x, signer, ::EVP_sha256()) > 0, "sign");
  return out;
}

// Valid for 30 days (86400 * 30 seconds). A negative pathLen omits the limit, while pathLen 0
// gives "critical,CA:TRUE,pathlen:0".
CertSpec CaSpec(const std::string& cn, int pathLen) {
  CertSpec profile;
  profile.cn = cn;
  profile.notAfter = 86400 * 30;
  std::string bc = "critical,CA:TRUE";
  if (pathLen >= 0) bc += ",pathlen:" + std::to_string(pathLen);
  profile.extensions = {{"basicConstraints", bc},
                     {"keyUsage", "critical,keyCertSign,cRLSign"},
                     {"subjectKeyIdentifier", "hash"},
                     {"authorityKeyIdentifier", "keyid:always"}};
  return profile;
}

// Keeps the default one-day validity; cn is also the only DNS alternative name, so "a.test" gives
// "DNS:a.test".
CertSpec LeafSpec(const std::string& cn) {
  CertSpec profile;
  profile.cn = cn;
  profile.extensions = {{"basicConstraints", "CA:FALSE"},
                     {"keyUsage", "digitalSignature"},
                     {"extendedKeyUsage", "serverAuth"},
                     {"subjectAltName", "DNS:" + cn},
                     {"subjectKeyIdentifier", "hash"},
                     {"authorityKeyIdentifier", "keyid:always"}};
  return profile;
}

// Version field 1 encodes a v2 CRL. It is named by the issuer's subject and signed with its key
// using SHA-256; both times are seconds from now.
CrlPtr MakeCrl(const Issued& issuer, long lastUpdate, long nextUpdate,
               const std::vector<std::vector<unsigned char>>& revoked) {
  CrlPtr crl(::X509_CRL_new());
  X509_CRL* c = crl.get();
  Check(::X509_CRL_set_version(c, 1) == 1, "crl version");
  Check(::X509_CRL_set_issuer_name(c, ::X509_get_subject_name(issuer.get())) == 1, "crl issuer");
  // X509_gmtime_adj with a null argument allocates a new time, which is freed once the CRL has
  // been given it.
  ASN1_TIME* t = ::X509_gmtime_adj(nullptr, lastUpdate);
  Check(::X509_CRL_set1_lastUpdate(c, t) == 1, "lastUpdate");
  ::ASN1_TIME_free(t);
  t = ::X509_gmtime_adj(nullptr, nextUpdate);
  Check(::X509_CRL_set1_nextUpdate(c, t) == 1, "nextUpdate");
  ::ASN1_TIME_free(t);
  // Each serial goes through SerialOf, so an empty vector revokes serial 1, and, unlike MakeCert,
  // a leading byte of 0x80 or more is not made negative; every entry uses lastUpdate as its
  // revocation date.
  for (const auto& serial : revoked) {
    X509_REVOKED* r = ::X509_REVOKED_new();
    ASN1_INTEGER* s = SerialOf(serial);
    ::X509_REVOKED_set_serialNumber(r, s);
    ::ASN1_INTEGER_free(s);
    ASN1_TIME* when = ::X509_gmtime_adj(nullptr, lastUpdate);
    ::X509_REVOKED_set_revocationDate(r, when);
    ::ASN1_TIME_free(when);
    Check(::X509_CRL_add0_revoked(c, r) == 1, "revoked entry");
  }
  ::X509_CRL_sort(c);
  // The entries are sorted by serial just before this, so the signature covers the sorted list.
  Check(::X509_CRL_sign(c, issuer.key.get(), ::EVP_sha256()) > 0, "crl sign");
  return crl;
}

// Pushes one name of each type into a single stack, encodes the stack as DER and frees it,
// together with every name it holds.
std::vector<unsigned char> AllNamesDer() {
  GENERAL_NAMES* names = sk_GENERAL_NAME_new_null();
  auto add = [names](GENERAL_NAME* n) { Check(sk_GENERAL_NAME_push(names, n) > 0, "push name"); };
  // A length of -1 makes ASN1_STRING_set take the length of the NUL-terminated text.
  auto ia5 = [](const char* text) {
    ASN1_IA5STRING* s = ::ASN1_IA5STRING_new();
    ::ASN1_STRING_set(s, text, -1);
    return s;
  };
  // 0 other name with an OCTET STRING value
  {
    ASN1_TYPE* value = ::ASN1_TYPE_new();
    ASN1_OCTET_STRING* os = ::ASN1_OCTET_STRING_new();
    ::ASN1_OCTET_STRING_set(os, reinterpret_cast<const unsigned char*>("other-value"), 11);
    ::ASN1_TYPE_set(value, V_ASN1_OCTET_STRING, os);
    GENERAL_NAME* n = ::GENERAL_NAME_new();
    // set0 hands both the OID and the OCTET STRING value over to n, so they are freed with the
    // stack.
    Check(::GENERAL_NAME_set0_othername(n, ::OBJ_txt2obj("1.3.6.1.4.1.99999.1", 1), value) == 1, "othername");
    add(n);
  }
  // The value is handed to n with set0, so its C type must match type; the stack frees it later.
  auto simple = [&](int type, void* value) {
    GENERAL_NAME* n = ::GENERAL_NAME_new();
    ::GENERAL_NAME_set0_value(n, type, value);
    add(n);
  };
  simple(GEN_EMAIL, ia5("user@example.org"));
  simple(GEN_DNS, ia5("host.example.org"));
  {
    ASN1_STRING* x400 = ::ASN1_STRING_type_new(V_ASN1_SEQUENCE);
    // OpenSSL writes a SEQUENCE-typed string verbatim, implicit tag included: an
    // empty ORAddress under the name's [3] tag.
    const unsigned char body[] = {0xA3, 0x00};
    ::ASN1_STRING_set(x400, body, sizeof body);
    simple(GEN_X400, x400);
  }
  {
    X509_NAME* dir = ::X509_NAME_new();
    ::X509_NAME_add_entry_by_txt(dir, "C", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("BR"), -1, -1, 0);
    ::X509_NAME_add_entry_by_txt(dir, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Acme"), -1, -1, 0);
    ::X509_NAME_add_entry_by_txt(dir, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("host"), -1, -1, 0);
    simple(GEN_DIRNAME, dir);
  }
  {
    // The partyName that EDIPARTYNAME_new created is freed before a UTF8String replaces it.
    EDIPARTYNAME* edi = ::EDIPARTYNAME_new();
    edi->nameAssigner = ::ASN1_STRING_type_new(V_ASN1_UTF8STRING);
    ::ASN1_STRING_set(edi->nameAssigner, "A", -1);
    ::ASN1_STRING_free(edi->partyName);
    edi->partyName = ::ASN1_STRING_type_new(V_ASN1_UTF8STRING);
    ::ASN1_STRING_set(edi->partyName, "P", -1);
    simple(GEN_EDIPARTY, edi);
  }
  simple(GEN_URI, ia5("http://example.org/pki/ca.crl"));
  {
    ASN1_OCTET_STRING* ip = ::ASN1_OCTET_STRING_new();
    // Four octets mean IPv4 and sixteen mean IPv6; the length alone tells the two apart.
    const unsigned char v4[] = {192, 168, 1, 20};
    ::ASN1_OCTET_STRING_set(ip, v4, sizeof v4);
    simple(GEN_IPADD, ip);
    ASN1_OCTET_STRING* ip6 = ::ASN1_OCTET_STRING_new();
    const unsigned char v6[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ::ASN1_OCTET_STRING_set(ip6, v6, sizeof v6);
    simple(GEN_IPADD, ip6);
  }
  // The 1 asks OBJ_txt2obj to accept only the dotted numeric form.
  simple(GEN_RID, ::OBJ_txt2obj("1.2.3.4.5.6.7.8.9", 1));

  unsigned char* der = nullptr;
  // With *der null, i2d allocates the buffer, and TakeDer copies it and then frees it.
  int length = ::i2d_GENERAL_NAMES(names, &der);
  std::vector<unsigned char> out = TakeDer(der, length, "encode names");
  ::GENERAL_NAMES_free(names);
  return out;
}

std::vector<unsigned char> UsagePeriodDer(long notBefore, long notAfter) {
  PKEY_USAGE_PERIOD* period = ::PKEY_USAGE_PERIOD_new();
  // Each time is a GeneralizedTime at the clock reading plus the given seconds.
  period->notBefore = ::ASN1_GENERALIZEDTIME_adj(nullptr, ::time(nullptr), 0, notBefore);
  period->notAfter = ::ASN1_GENERALIZEDTIME_adj(nullptr, ::time(nullptr), 0, notAfter);
  unsigned char* der = nullptr;
  int length = ::i2d_PKEY_USAGE_PERIOD(period, &der);
  std::vector<unsigned char> out = TakeDer(der, length, "encode usage period");
  ::PKEY_USAGE_PERIOD_free(period);
  return out;
}

// Certificates are written as PEM blocks one after another in one file; an empty list leaves the
// file empty.
void WritePemCerts(const std::string& path, const std::vector<X509*>& certs) {
  BIO* bio = OpenForWrite(path);
  for (X509* c : certs) Check(::PEM_write_bio_X509(bio, c) == 1, "write certificate");
  ::BIO_free(bio);
}

void WriteDerCert(const std::string& path, X509* cert) {
  BIO* bio = OpenForWrite(path);
  Check(::i2d_X509_bio(bio, cert) == 1, "write DER certificate");
  ::BIO_free(bio);
}

// Several CRLs are written back to back as DER, with nothing between them.
void WriteDerCrls(const std::string& path, const std::vector<X509_CRL*>& crls) {
  BIO* bio = OpenForWrite(path);
  for (X509_CRL* c : crls) Check(::i2d_X509_CRL_bio(bio, c) == 1, "write DER CRL");
  ::BIO_free(bio);
}

void WritePemCrls(const std::string& path, const std::vector<X509_CRL*>& crls) {
  BIO* bio = OpenForWrite(path);
  for (X509_CRL* c : crls) Check(::PEM_write_bio_X509_CRL(bio, c) == 1, "write PEM CRL");
  ::BIO_free(bio);
}

void WriteText(const std::string& path, const std::string& text) {
  MakeDirsFor(path);
  std::ofstream out(path, std::ios::binary);
  out << text;
  // The stream state is checked after writing, so a failed open or a failed write aborts.
  Check(static_cast<bool>(out), "write text");
}

void WriteKeyFile(const std::string& path, X509* cert, EVP_PKEY* key, const std::string& password) {
  unsigned char id[EVP_MAX_MD_SIZE];
  unsigned idLength = 0;
  // The SHA-1 digest of cert's DER becomes the key bag's localKeyID, which lets a reader pair the
  // key with the certificate.
  Check(::X509_digest(cert, ::EVP_sha1(), id, &idLength) == 1, "certificate digest");
  STACK_OF(PKCS12_SAFEBAG)* bags = nullptr;
  PKCS12_SAFEBAG* bag = ::PKCS12_add_key(&bags, key, 0, 2048, NID_pbe_WithSHA1And3_Key_TripleDES_CBC, password.c_str());
  Check(bag && ::PKCS12_add_localkeyid(bag, id, static_cast<int>(idLength)) == 1, "key bag");
  STACK_OF(PKCS7)* safes = nullptr;
  // -1 selects a plain, unencrypted data content; the key inside it is already shrouded.
  Check(::PKCS12_add_safe(&safes, bags, -1, 0, nullptr) == 1, "data content");
  sk_PKCS12_SAFEBAG_pop_free(bags, ::PKCS12_SAFEBAG_free);
  PKCS12* p12 = ::PKCS12_add_safes(safes, 0);
  sk_PKCS7_pop_free(safes, ::PKCS7_free);
  Check(p12 && ::PKCS12_set_mac(p12, password.c_str(), -1, nullptr, 0, 2048, ::EVP_sha1()) == 1, "mac");
  BIO* bio = OpenForWrite(path);
  Check(::i2d_PKCS12_bio(bio, p12) == 1, "key file write");
  ::BIO_free(bio);
  ::PKCS12_free(p12);
}

void WritePkcs12(const std::string& path, EVP_PKEY* key, X509* cert, const std::vector<X509*>& others,
                 const std::string& password, bool legacy) {
  // The temporary stack only lists the caller's certificates and is freed after PKCS12_create.
  STACK_OF(X509)* cas = sk_X509_new_null();
  for (X509* c : others) Check(sk_X509_push(cas, c) > 0, "certificate list");
  int keyPbe = 0;
  int certPbe = 0;
  // Without legacy, both PBE ids stay 0, which leaves PKCS12_create to choose its own algorithms.
  if (legacy) {
    // RC2 lives in the legacy provider; the fixtures load it themselves.
    static OSSL_PROVIDER* provider = ::OSSL_PROVIDER_load(nullptr, "legacy");
    Check(provider != nullptr, "legacy provider");
    // Once a provider is loaded explicitly, OpenSSL no longer loads the default one on its own, so
    // it is held here too.
    KeepDefaultProvider();
    keyPbe = NID_pbe_WithSHA1And3_Key_TripleDES_CBC;
    certPbe = NID_pbe_WithSHA1And40BitRC2_CBC;
  }
  PKCS12* p12 = ::PKCS12_create(password.c_str(), "test", key, cert, cas, keyPbe, certPbe, 0, 0, 0);
  sk_X509_free(cas);  // the certificates stay the caller's
  Check(p12 != nullptr, "PKCS#12 structure");
  BIO* bio = OpenForWrite(path);
  Check(::i2d_PKCS12_bio(bio, p12) == 1, "PKCS#12 write");
  ::BIO_free(bio);
  ::PKCS12_free(p12);
}

void WritePkcs7Certs(const std::string& path, const std::vector<X509*>& certs) {
  PKCS7* p7 = ::PKCS7_new();
  // A signed-data structure with an empty data content and no signer infos; certificates are added
  // in the given order.
  Check(p7 && ::PKCS7_set_type(p7, NID_pkcs7_signed) == 1 && ::PKCS7_content_new(p7, NID_pkcs7_data) == 1,
        "PKCS#7 signed-data");
  for (X509* c : certs) Check(::PKCS7_add_certificate(p7, c) == 1, "PKCS#7 certificate");
  BIO* bio = OpenForWrite(path);
  Check(::i2d_PKCS7_bio(bio, p7) == 1, "PKCS#7 write");
  ::BIO_free(bio);
  ::PKCS7_free(p7);
}

void WritePkcs7Enveloped(const std::string& path, X509* recipient) {
  STACK_OF(X509)* recipients = sk_X509_new_null();
  Check(sk_X509_push(recipients, recipient) > 0, "recipient list");
  static const char kText[] = "enveloped";
  // The sizeof - 1 drops the terminating NUL, and PKCS7_BINARY keeps the bytes unconverted during
  // AES-128-CBC encryption.
  BIO* in = ::BIO_new_mem_buf(kText, sizeof kText - 1);
  PKCS7* p7 = ::PKCS7_encrypt(recipients, in, ::EVP_aes_128_cbc(), PKCS7_BINARY);
  ::BIO_free(in);
  sk_X509_free(recipients);
  Check(p7 != nullptr, "PKCS#7 enveloped-data");
  BIO* bio = OpenForWrite(path);
  Check(::i2d_PKCS7_bio(bio, p7) == 1, "PKCS#7 write");
  ::BIO_free(bio);
  ::PKCS7_free(p7);
}

// A file that is missing or empty yields an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> CommonNames(STACK_OF(X509)* stack) {
  std::vector<std::string> names;
  for (int i = 0; i < sk_X509_num(stack); ++i) {
    // The zeroed buffer makes a certificate without a CN yield an empty string; longer names are
    // truncated to 255 characters.
    char cn[256] = {};
    ::X509_NAME_get_text_by_NID(::X509_get_subject_name(sk_X509_value(stack, i)), NID_commonName, cn, sizeof cn);
    names.push_back(cn);
  }
  return names;
}

std::string IssuerHashOld(X509* cert) {
  char text[16];
  // The MD5-based old name hash is masked to 32 bits and printed without leading zeros, so
  // 0x0a1b2c3d gives "a1b2c3d".
  std::snprintf(text, sizeof text, "%lx", ::X509_NAME_hash_old(::X509_get_issuer_name(cert)) & 0xFFFFFFFFUL);
  return text;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vesk-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder; a failure
  // aborts.
  Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  m_path = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error code keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

}  // namespace vesktest
