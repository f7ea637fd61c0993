// SPDX-License-Identifier: Apache-2.0
// The error adapter: OpenSSL 3 queue entries become older-layout codes with their texts.
#include "palisar/crypto/sslerrors_p.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "palisar/crypto/opensslptr.h"
#include "palisar/line/veskusesecurity.h"

using namespace palisar::crypto;

namespace {

// One queue entry as it should read: its code in the older layout and the library, function and
// reason texts for that code.
struct Expected {
  unsigned long code;
  const char* lib;
  const char* func;
  const char* reason;
};

// Sizes are checked first so the indexing into got cannot run past its end; entries must match in
// order, and each failure is traced with the full error string.
void ExpectEntries(const std::vector<QueuedError>& got, std::initializer_list<Expected> want) {
  ASSERT_EQ(got.size(), want.size());
  std::size_t i = 0;
  for (const Expected& w : want) {
    SCOPED_TRACE(ErrorString(w.code));
    EXPECT_EQ(got[i].Code, w.code) << std::hex << got[i].Code;
    EXPECT_EQ(LibraryText(w.code), w.lib);
    EXPECT_EQ(FunctionText(w.code), w.func);
    EXPECT_EQ(ReasonText(w.code), w.reason);
    ++i;
  }
}

// Every parser test runs once with a clean queue and once with a stale entry in
// it, which the operation's own report must never include.
class ErrorAdapter : public ::testing::TestWithParam<bool> {
 protected:
  // With the parameter true, a stale own error sits in the queue before each test; the tests must
  // clear or drain before their own operation.
  void SetUp() override {
    ClearErrors();
    if (GetParam()) PushOwnError("stale", 1);
  }
  VeskUseSecurity security{true, false};
  // Named after the process id so concurrent runs do not share files.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("sslerrors-" + std::to_string(::getpid()));
};

}  // namespace

// Discards the stale entry, so the drain below holds only what the failed open queued.
TEST_P(ErrorAdapter, MissingFileGivesSystemAndBioEntries) {
  ClearErrors();
  BioPtr bio(::BIO_new_file("/nonexistent/dir/file.pem", "r"));
  ASSERT_FALSE(bio);
  const auto errors = DrainErrors();
  ExpectEntries(errors, {{0x02001002, "system library", "fopen", "No such file or directory"},
                         {0x2006D080, "BIO routines", "BIO_new_file", "no such file"}});
  // The system entry's data names the path that could not be opened.
  EXPECT_NE(errors[0].Data.find("/nonexistent/dir/file.pem"), std::string::npos);
  EXPECT_EQ(PeekFirstError(), 0u) << "draining empties the queue";
}

TEST_P(ErrorAdapter, PemReadOfEmptyFileIsNoStartLine) {
  std::filesystem::create_directories(dir);
  const auto path = dir / "empty.pem";
  std::fclose(std::fopen(path.c_str(), "w"));
  BioPtr bio(::BIO_new_file(path.c_str(), "r"));
  ASSERT_TRUE(bio);
  // Cleared after the open, so only the read's own entries remain.
  ClearErrors();
  X509Ptr cert(::PEM_read_bio_X509_AUX(bio.get(), nullptr, nullptr, nullptr));
  EXPECT_FALSE(cert);
  ExpectEntries(DrainErrors(), {{0x0906D06C, "PEM routines", "PEM_read_bio", "no start line"}});
  // Removes the directory created above.
  std::filesystem::remove_all(dir);
}

TEST_P(ErrorAdapter, WrongFormatAndWrongPasswordKeepTheirOlderCodes) {
  // An INTEGER where PKCS#12 starts with a SEQUENCE: wrong tag, then the nested error.
  const unsigned char notPkcs12[] = {0x02, 0x01, 0x01};
  BioPtr mem(::BIO_new_mem_buf(notPkcs12, sizeof notPkcs12));
  ClearErrors();
  Pkcs12Ptr p12(::d2i_PKCS12_bio(mem.get(), nullptr));
  EXPECT_FALSE(p12);
  ExpectEntries(DrainErrors(),
                {{0x0D0680A8, "asn1 encoding routines", "ASN1_CHECK_TLEN", "wrong tag"},
                 {0x0D07803A, "asn1 encoding routines", "ASN1_ITEM_EX_D2I", "nested asn1 error"}});

  EvpPkeyPtr key(::EVP_RSA_gen(1024));
  // No certificate in the PKCS#12, only the key, under the password "right".
  Pkcs12Ptr made(::PKCS12_create("right", nullptr, key.get(), nullptr, nullptr, 0, 0, 0, 0, 0));
  ASSERT_TRUE(made);
  ClearErrors();
  EVP_PKEY* k = nullptr;
  X509* c = nullptr;
  // A wrong password must give a single entry, with its older PKCS12_parse code.
  EXPECT_EQ(::PKCS12_parse(made.get(), "wrong", &k, &c, nullptr), 0);
  ExpectEntries(DrainErrors(),
                {{0x23076071, "PKCS12 routines", "PKCS12_parse", "mac verify failure"}});
}

INSTANTIATE_TEST_SUITE_P(CleanAndPolluted, ErrorAdapter, ::testing::Bool());

// Texts come from the library's error strings, which the security context loads.
class ErrorAdapterOwn : public ::testing::Test {
 protected:
  VeskUseSecurity security{true, false};
};

// With one entry in the queue, first and last are the same entry, so kOwnError is 0x80000044:
// library 0x80 is 128 and reason 0x44 is 68.
TEST_F(ErrorAdapterOwn, OwnErrorIsLibrary128Reason68) {
  ClearErrors();
  PushOwnError("LoadPrivateKey", 42);
  EXPECT_EQ(PeekFirstError(), kOwnError);
  EXPECT_EQ(PeekLastError(), 0x80000044u);
  const auto errors = DrainErrors();
  ASSERT_EQ(errors.size(), 1u);
  // The file of an own error is kOwnSourceName, not the caller's file.
  EXPECT_EQ(errors[0].File, kOwnSourceName);
  EXPECT_EQ(errors[0].Line, 42);
  EXPECT_EQ(errors[0].Function, "LoadPrivateKey");
  EXPECT_EQ(ErrorLib(errors[0].Code), 128);
}

// GetFirstError removes entries in the order they were pushed, and gives 0 once the queue is
// empty.
TEST_F(ErrorAdapterOwn, PushedCodesReadBackUnchanged) {
  const unsigned long codes[] = {kMacVerifyError, kOwnError, kBadX509FileType, 0x02001002, 0x0D0680A8, 0x0D07803A};
  ClearErrors();
  for (unsigned long code : codes) PushError(code, 7);
  for (unsigned long code : codes) EXPECT_EQ(GetFirstError(), code) << std::hex << code;
  EXPECT_EQ(GetFirstError(), 0u);
}

TEST_F(ErrorAdapterOwn, SystemConstantsHaveTheirTexts) {
  EXPECT_EQ(ErrorString(kMacVerifyError), "error:2307E070:PKCS12 routines:PKCS12_verify_mac:mac verify error");
  EXPECT_EQ(ErrorString(kBadX509FileType),
            "error:0B06F064:x509 certificate routines:X509_load_cert_file:bad x509 filetype");
  // PackError puts the library in bits 24 to 31, the function in 12 to 23 and the reason in 0 to
  // 11: 99 is 0x63, 5 is 0x005, 4000 is 0xFA0, giving 63005FA0; unknown parts print as numbers.
  EXPECT_EQ(ErrorString(PackError(99, 5, 4000)), "error:63005FA0:lib(99):func(5):reason(4000)");
  EXPECT_EQ(GetFirstError(), 0u);
}

// Codes built with function 0 and a common reason are rewritten to the older layout, e.g. ASN1's
// nested error becomes library 13, reason 58; internal and unsupported both become reason 68, and
// a system error keeps its errno as the reason under library 2.
TEST_F(ErrorAdapterOwn, TranslatesCommonReasons) {
  struct Case {
    unsigned long code3;
    unsigned long expected;
  };
  const Case cases[] = {
      {ERR_PACK(ERR_LIB_ASN1, 0, ERR_R_NESTED_ASN1_ERROR), PackError(13, 0, 58)},
      {ERR_PACK(ERR_LIB_ASN1, 0, ERR_R_MISSING_ASN1_EOS), PackError(13, 0, 63)},
      {ERR_PACK(ERR_LIB_EVP, 0, ERR_R_MALLOC_FAILURE), PackError(6, 0, 65)},
      {ERR_PACK(ERR_LIB_X509, 0, ERR_R_PASSED_NULL_PARAMETER), PackError(11, 0, 67)},
      {ERR_PACK(ERR_LIB_PEM, 0, ERR_R_INTERNAL_ERROR), PackError(9, 0, 68)},
      {ERR_PACK(ERR_LIB_PEM, 0, ERR_R_ASN1_LIB), PackError(9, 0, 13)},  // "from library ASN1"
      {ERR_PACK(ERR_LIB_PEM, 0, ERR_R_UNSUPPORTED), PackError(9, 0, 68)},
      {ERR_SYSTEM_FLAG | 13, PackError(2, 0, 13)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code3);
    EXPECT_EQ(TranslateCode(c.code3, nullptr), c.expected);
  }
  EXPECT_EQ(ReasonText(PackError(13, 0, 58)), "nested asn1 error");
  EXPECT_EQ(ReasonText(PackError(6, 0, 65)), "malloc failure");
}

// Values up to 50 pass unchanged; every larger value listed becomes 50, except 79, which becomes
// 24.
TEST_F(ErrorAdapterOwn, VerifyErrorsStayBelowTheSystemsOwnStatuses) {
  const std::pair<int, int> cases[] = {{0, 0},   {1, 1},   {2, 2},   {20, 20}, {23, 23},
                                       {43, 43}, {44, 44}, {49, 49}, {50, 50}, {51, 50},
                                       {52, 50}, {66, 50}, {68, 50}, {79, 24}, {94, 50}};
  for (const auto& [in, out] : cases) EXPECT_EQ(MapVerifyError(in), out) << in;
}
