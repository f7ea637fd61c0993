// SPDX-License-Identifier: Apache-2.0
// The store's private keys: names, the key file's format, the password dialog and removal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "palisar/crypto/opensslptr.h"
#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/veskx509util.h"
#include "platform/window/tcontrol.h"
#include "quenor/ui/veskinputdialog.h"
#include "tests/palisar/x509/x509fixture.h"
#include "tests/support/headlessapp.h"

namespace {

namespace crypto = palisar::crypto;
using vesktest::Issued;

constexpr unsigned long kRefused = 0x2307E070;  // PKCS12, PKCS12_verify_mac, mac verify error
// Only the reason part of a load's result is compared with this value; the library part is checked
// on its own.
constexpr int kMacVerifyFailure = 113;

// A file that cannot be opened gives an empty vector, because both stream iterators meet at once;
// the comparisons below treat that as content rather than as an error.
std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Missing parent folders are created first, so a key file can be planted under the store's keys
// folder before the code under test has made it. An empty vector leaves an empty file.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// The key name computed from its definition: MD5 over the issuer's one-line text
// and the serial's bytes, the first four digest bytes read little-endian.
std::string ExpectedKeyName(X509* cert) {
  // X509_NAME_oneline writes at most this many bytes including the terminator, so a longer issuer
  // text is cut off.
  char issuer[512];
  ::X509_NAME_oneline(::X509_get_issuer_name(cert), issuer, sizeof issuer);
  // The serial's content bytes go in raw, without DER tag or length, and may hold zero bytes. That
  // is why they are appended with an explicit length and not as a C string.
  const ASN1_INTEGER* serial = ::X509_get0_serialNumber(cert);
  std::string input(issuer);
  input.append(reinterpret_cast<const char*>(::ASN1_STRING_get0_data(serial)),
               static_cast<std::size_t>(::ASN1_STRING_length(serial)));
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EXPECT_EQ(::EVP_Digest(input.data(), input.size(), md, &length, ::EVP_md5(), nullptr), 1);
  // Digest bytes 0 to 3 become the low to high bytes of the value, so a digest starting 01 02 03
  // 04 gives 0x04030201. md[3] is widened first because md[3] << 24 as an int would overflow for
  // bytes of 0x80 or more.
  const unsigned long value = md[0] | (md[1] << 8) | (md[2] << 16) | (static_cast<unsigned long>(md[3]) << 24);
  char text[16];
  // %lx prints lowercase hex with no padding, so 0x0abc1234 becomes "abc1234"; the name test
  // relies on these shorter names.
  std::snprintf(text, sizeof text, "%lx", value);
  return text;
}

// Checks every property of the store's key file that a reader elsewhere relies on.
void ExpectStoreFormat(const std::string& path, X509* cert, const char* password) {
  SCOPED_TRACE(path);
  std::vector<unsigned char> der = ReadBytes(path);
  // More than 8 bytes are needed so the outer header and the three version bytes read below lie
  // inside the buffer.
  ASSERT_GT(der.size(), 8u);
  const unsigned char* p = der.data();
  long length = 0;
  int tag = 0, cls = 0;
  // For a well-formed constructed header, ASN1_get_object returns V_ASN1_CONSTRUCTED, moves p past
  // the header and sets length to the content length.
  ASSERT_EQ(::ASN1_get_object(&p, &length, &tag, &cls, static_cast<long>(der.size())), V_ASN1_CONSTRUCTED);
  // The content must end exactly at the end of the file, so any trailing bytes after the outer
  // SEQUENCE fail here.
  EXPECT_EQ(p + length, der.data() + der.size()) << "nothing after the structure";
  EXPECT_EQ(std::vector<unsigned char>(p, p + 3), (std::vector<unsigned char>{0x02, 0x01, 0x03})) << "version 3";

  // The pointer is rewound because d2i_PKCS12 advances the pointer it is given.
  p = der.data();
  crypto::Pkcs12Ptr p12(::d2i_PKCS12(nullptr, &p, static_cast<long>(der.size())));
  ASSERT_TRUE(p12);
  const ASN1_OCTET_STRING* mac = nullptr;
  const X509_ALGOR* macAlg = nullptr;
  const ASN1_OCTET_STRING* macSalt = nullptr;
  const ASN1_INTEGER* macIter = nullptr;
  ::PKCS12_get0_mac(&mac, &macAlg, &macSalt, &macIter, p12.get());
  // All four MAC parts must be present; a file with no integrity MAC stops the check here.
  ASSERT_TRUE(mac && macAlg && macSalt && macIter);
  const ASN1_OBJECT* macObj = nullptr;
  ::X509_ALGOR_get0(&macObj, nullptr, nullptr, macAlg);
  // The MAC digest, its iteration count and a non-empty salt are fixed properties of the store
  // format. The same 2048 iterations appear again for the key's encryption below.
  EXPECT_EQ(::OBJ_obj2nid(macObj), NID_sha1);
  EXPECT_EQ(::ASN1_INTEGER_get(macIter), 2048);
  EXPECT_GT(::ASN1_STRING_length(macSalt), 0);
  // A length of -1 makes OpenSSL take the password's length with strlen.
  EXPECT_EQ(::PKCS12_verify_mac(p12.get(), password, -1), 1);

  STACK_OF(PKCS7)* safes = ::PKCS12_unpack_authsafes(p12.get());
  ASSERT_NE(safes, nullptr);
  // There is exactly one authenticated safe, held as plain data and not as encrypted data. The key
  // itself is protected inside its own shrouded bag.
  ASSERT_EQ(sk_PKCS7_num(safes), 1);
  PKCS7* safe = sk_PKCS7_value(safes, 0);
  EXPECT_TRUE(PKCS7_type_is_data(safe)) << "a plain data content";
  STACK_OF(PKCS12_SAFEBAG)* bags = ::PKCS12_unpack_p7data(safe);
  ASSERT_NE(bags, nullptr);
  ASSERT_EQ(sk_PKCS12_SAFEBAG_num(bags), 1) << "one key bag and no certificate";
  const PKCS12_SAFEBAG* bag = sk_PKCS12_SAFEBAG_value(bags, 0);
  EXPECT_EQ(::PKCS12_SAFEBAG_get_nid(bag), NID_pkcs8ShroudedKeyBag);

  const X509_ALGOR* pbe = nullptr;
  ::X509_SIG_get0(::PKCS12_SAFEBAG_get0_pkcs8(bag), &pbe, nullptr);
  const ASN1_OBJECT* pbeObj = nullptr;
  int paramType = 0;
  const void* param = nullptr;
  ::X509_ALGOR_get0(&pbeObj, &paramType, &param, pbe);
  EXPECT_EQ(::OBJ_obj2nid(pbeObj), NID_pbe_WithSHA1And3_Key_TripleDES_CBC);
  // The PBE parameters are kept as DER in an ASN.1 SEQUENCE, which is decoded below into a salt
  // and an iteration count.
  ASSERT_EQ(paramType, V_ASN1_SEQUENCE);
  const ASN1_STRING* seq = static_cast<const ASN1_STRING*>(param);
  const unsigned char* q = ::ASN1_STRING_get0_data(seq);
  PBEPARAM* pbeParam = ::d2i_PBEPARAM(nullptr, &q, ::ASN1_STRING_length(seq));
  ASSERT_NE(pbeParam, nullptr);
  EXPECT_EQ(::ASN1_INTEGER_get(pbeParam->iter), 2048);
  EXPECT_GT(::ASN1_STRING_length(pbeParam->salt), 0);
  ::PBEPARAM_free(pbeParam);

  // The localKeyID attribute must hold the certificate's SHA-1 fingerprint, the value that pairs a
  // key bag with its certificate in PKCS#12.
  const ASN1_TYPE* keyId = ::PKCS12_SAFEBAG_get0_attr(bag, NID_localKeyID);
  ASSERT_NE(keyId, nullptr);
  ASSERT_EQ(::ASN1_TYPE_get(keyId), V_ASN1_OCTET_STRING);
  unsigned char sha1[EVP_MAX_MD_SIZE];
  unsigned sha1Length = 0;
  ASSERT_EQ(::X509_digest(cert, ::EVP_sha1(), sha1, &sha1Length), 1);
  const ASN1_OCTET_STRING* id = keyId->value.octet_string;
  EXPECT_EQ(std::vector<unsigned char>(::ASN1_STRING_get0_data(id), ::ASN1_STRING_get0_data(id) + ::ASN1_STRING_length(id)),
            std::vector<unsigned char>(sha1, sha1 + sha1Length));
  // This frees the unpacked copies; bag and safe are not used after this point.
  sk_PKCS12_SAFEBAG_pop_free(bags, ::PKCS12_SAFEBAG_free);
  sk_PKCS7_pop_free(safes, ::PKCS7_free);
}

// What the scripted user does at the password dialog.
struct Answer {
  // ok chooses between OK and Cancel. An empty password types nothing, so the edit stays as it
  // opened.
  bool ok;
  std::string password;
};

// m_dir and m_security come from AppDirFixture. Each test gets a CA, the leaf whose key is saved
// and loaded, and a second leaf under the same CA whose key serves as a wrong key.
class PrivateKeys : public vesktest::AppDirFixture, public ::testing::Test {
 protected:
  // m_leaf and m_other take &m_ca as their issuer. This works only because m_ca is declared first
  // in the member list and so is built first.
  PrivateKeys()
      : m_ca(vesktest::MakeCert(vesktest::CaSpec("Key CA"))),
        m_leaf(vesktest::MakeCert(vesktest::LeafSpec("client.example.org"), &m_ca)),
        m_other(vesktest::MakeCert(vesktest::LeafSpec("other.example.org"), &m_ca)) {}

  // The trailing slash lets the helpers below add file names with plain +.
  std::string KeyFolder() const { return m_dir / "security/certificates/personal/keys/"; }
  // Both paths are built from ExpectedKeyName and not from the code under test, so the tests check
  // the store's layout independently: keys/<name>.evp for the key and keys/exportable/<name>.evp
  // for the export marker.
  std::string KeyPath(X509* cert) const { return KeyFolder() + ExpectedKeyName(cert) + ".evp"; }
  std::string MarkerPath(X509* cert) const { return KeyFolder() + "exportable/" + ExpectedKeyName(cert) + ".evp"; }

  // Queues the user's answer and checks the dialog it is given.
  void AnswerPassword(const Answer& answer) {
    // The handler runs later, when the code under test opens its dialog. The answer is captured by
    // value because the reference parameter may be gone by then.
    m_app.Presenter().OperateDialog([answer](TDialog& d) {
      EXPECT_EQ(d.GetTemplateId(), static_cast<unsigned>(VeskInputDialog::kPasswordTemplate));
      EXPECT_EQ(d.GetCaption(), "Certificate Private Key");
      EXPECT_EQ(d.GetControl(VeskInputDialog::kPromptId)->GetCaption(), "Access Password");
      auto* edit = dynamic_cast<TEdit*>(d.GetControl(VeskInputDialog::kEditId));
      ASSERT_NE(edit, nullptr);
      // The edit must open empty and masked with '*'.
      EXPECT_EQ(edit->GetCaption(), "");
      EXPECT_EQ(edit->GetPasswordChar(), '*');
      // With an empty password Type is skipped, which is how the empty-password row submits a
      // blank entry.
      if (!answer.password.empty()) d.Type(VeskInputDialog::kEditId, answer.password);
      d.Click(answer.ok ? IDOK : IDCANCEL);
    });
  }

  // Collects the texts of every box recorded since the last ClearRecords, in the order Boxes()
  // returns them, and checks that each box carries the key dialog's caption.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : m_app.Presenter().Boxes()) {
      EXPECT_EQ(box.Caption, "Certificate Private Key");
      texts.push_back(box.Text);
    }
    return texts;
  }

  vesktest::HeadlessApp m_app;
  // Built with a null first argument and the fixture's security context; the store test shows that
  // construction throws without an initialised context.
  VeskX509Util m_util{nullptr, &m_security};
  Issued m_ca, m_leaf, m_other;
};

TEST_F(PrivateKeys, KeyNameIsTheIssuerAndSerialHashWithoutLeadingZeros) {
  // Serials of every shape, and enough of them that some hash starts with a zero digit.
  bool sawShortName = false;
  // Each hash has a 1 in 16 chance of a zero top hex digit, so 160 serials make at least one short
  // name almost certain. The i == 0 case tries a three-byte serial starting with 0x80; the others
  // are the two bytes i and 0x42.
  for (int i = 0; i < 160; ++i) {
    vesktest::CertSpec profile = vesktest::LeafSpec("k");
    profile.serial = i == 0 ? std::vector<unsigned char>{0x80, 0xAB, 0xCD}
                         : std::vector<unsigned char>{static_cast<unsigned char>(i), 0x42};
    Issued cert = vesktest::MakeCert(profile, &m_ca);
    const std::string name = VeskX509Util::PrivateKeyName(cert.get());
    ASSERT_EQ(name, ExpectedKeyName(cert.get())) << i;
    ASSERT_FALSE(name.empty());
    ASSERT_LE(name.size(), 8u);
    // A name starts with '0' only when the whole value is zero, which prints as the single digit
    // "0".
    ASSERT_TRUE(name.size() == 1 || name[0] != '0') << name;
    sawShortName |= name.size() < 8;
  }
  EXPECT_TRUE(sawShortName);
  EXPECT_EQ(m_util.PrivateKeyFile(m_leaf.get()), KeyPath(m_leaf.get()));
  EXPECT_EQ(m_util.ExportMarkerFile(m_leaf.get()), MarkerPath(m_leaf.get()));
}

TEST_F(PrivateKeys, SavedKeyFileHasTheStoreFormatAndOpensslReadsIt) {
  // The fixture's own writer must pass the same format checks, because later tests plant its files
  // as store keys.
  vesktest::WriteKeyFile(m_dir / "pki.evp", m_leaf.get(), m_leaf.key.get(), "pki secret");
  ExpectStoreFormat(m_dir / "pki.evp", m_leaf.get(), "pki secret");

  // The final true grants export permission, which creates the empty marker file beside the key.
  ASSERT_EQ(m_util.SavePrivateKey(m_leaf.get(), m_leaf.key.get(), "s3cret pw", true), 0u);
  const std::string path = KeyPath(m_leaf.get());
  ExpectStoreFormat(path, m_leaf.get(), "s3cret pw");
  struct ::stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, so only the permission bits are compared: owner
  // read and write, nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(std::filesystem::exists(MarkerPath(m_leaf.get())));
  EXPECT_EQ(std::filesystem::file_size(MarkerPath(m_leaf.get())), 0u);

  // The command-line tool reads the same file with the same password, and not with another.
  auto run = [&](const char* password) {
    // -nocerts -nodes makes the tool print the decrypted key as PEM, and stderr is discarded. The
    // single quotes keep the space in "s3cret pw" inside one shell argument.
    const std::string command = "openssl pkcs12 -info -in '" + path + "' -passin 'pass:" + password +
                                "' -nocerts -nodes 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    // If popen fails, status is -1, and the pair reports -1 rather than an exit code.
    const int status = pipe ? ::pclose(pipe) : -1;
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, output);
  };
  auto [status, output] = run("s3cret pw");
  ASSERT_EQ(status, 0) << output;
  // PEM_read_bio_PrivateKey skips the attribute text the tool prints before the BEGIN line.
  crypto::BioPtr pem(::BIO_new_mem_buf(output.data(), static_cast<int>(output.size())));
  crypto::EvpPkeyPtr printed(::PEM_read_bio_PrivateKey(pem.get(), nullptr, nullptr, nullptr));
  ASSERT_TRUE(printed) << output;
  EXPECT_EQ(::EVP_PKEY_eq(printed.get(), m_leaf.key.get()), 1);
  // A wrong password must make the tool exit with a non-zero code.
  EXPECT_NE(run("other").first, 0);

  // Saved again without the export permission: the marker goes.
  ASSERT_EQ(m_util.SavePrivateKey(m_leaf.get(), m_leaf.key.get(), "s3cret pw", false), 0u);
  EXPECT_FALSE(std::filesystem::exists(MarkerPath(m_leaf.get())));
  // A save with an empty password must fail.
  EXPECT_NE(m_util.SavePrivateKey(m_leaf.get(), m_leaf.key.get(), "", false), 0u) << "an empty password could never be typed";
}

TEST_F(PrivateKeys, PasswordAnswers) {
  struct Row {
    const char* what;
    Answer answer;
    bool wantKey;
    unsigned long result;  // 0, kRefused, or any code with reason 113
    std::vector<std::string> boxes;
  };
  // Cancel and an empty password are both refused by the store, which shows one box. A wrong
  // password gives a library error with reason kMacVerifyFailure and shows no box.
  const Row rows[] = {
      {"right password", {true, "right pw"}, true, 0, {}},
      {"right password, key not wanted", {true, "right pw"}, false, 0, {}},
      {"wrong password", {true, "wrong pw"}, true, kMacVerifyFailure, {}},
      {"cancelled", {false, "right pw"}, true, kRefused, {"Private Key access not authorized"}},
      {"empty password", {true, ""}, true, kRefused, {"Private Key access not authorized"}},
  };
  const std::string path = KeyPath(m_leaf.get());
  vesktest::WriteKeyFile(path, m_leaf.get(), m_leaf.key.get(), "right pw");
  // The bytes are compared after every row, so no load, failed or not, may rewrite the key file.
  const std::vector<unsigned char> before = ReadBytes(path);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Records are cleared so that each row's boxes and dialogs are counted on their own.
    m_app.Presenter().ClearRecords();
    AnswerPassword(row.answer);
    EVP_PKEY* key = nullptr;
    // A null key pointer still asks for the password and checks it. The second row shows a right
    // password then succeeds while nothing is handed back.
    const unsigned long result = m_util.LoadPrivateKey(m_leaf.get(), row.wantKey ? &key : nullptr, false);
    // owned takes whatever the load handed out, so each row frees its own key.
    crypto::EvpPkeyPtr owned(key);
    // For a wrong password only the library and reason parts are fixed; the rest of the code is
    // not compared.
    if (row.result == kMacVerifyFailure) {
      EXPECT_EQ(crypto::ErrorLib(result), 35);
      EXPECT_EQ(crypto::ErrorReason(result), kMacVerifyFailure);
    } else {
      EXPECT_EQ(result, row.result);
    }
    // A refusal must also leave kRefused as the first queued error, not only return it.
    if (row.result == kRefused) {
      EXPECT_EQ(crypto::PeekFirstError(), kRefused);
    }
    EXPECT_EQ(owned != nullptr, row.result == 0 && row.wantKey);
    if (owned) {
      EXPECT_EQ(::EVP_PKEY_eq(owned.get(), m_leaf.key.get()), 1);
    }
    EXPECT_EQ(BoxTexts(), row.boxes);
    // Exactly one dialog per load, and no queued answer left over: this row's load used up the
    // answer queued for it.
    EXPECT_EQ(m_app.Presenter().Dialogs().size(), 1u);
    EXPECT_TRUE(m_app.Presenter().Unanswered().empty());
    EXPECT_EQ(ReadBytes(path), before);
  }
}

TEST_F(PrivateKeys, MissingFileAndKeyOfAnotherCertificate) {
  EVP_PKEY* key = nullptr;
  // With no key file the load returns kNoDirectory before any prompt is shown.
  EXPECT_EQ(m_util.LoadPrivateKey(m_leaf.get(), &key, false), VeskX509Util::kNoDirectory);
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
  EXPECT_TRUE(m_app.Presenter().Dialogs().empty()) << "no password is asked for a key that is not there";

  // Copied by hand under this certificate's name: the password opens it, the check refuses it.
  vesktest::WriteKeyFile(KeyPath(m_leaf.get()), m_other.get(), m_other.key.get(), "pw");
  AnswerPassword({true, "pw"});
  EXPECT_EQ(m_util.LoadPrivateKey(m_leaf.get(), &key, false), VeskX509Util::kNoDirectory);
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Private Key does not belong to certificate"});
  // Nor is a mismatched key removed.
  m_app.Presenter().ClearRecords();
  AnswerPassword({true, "pw"});
  // A removal request (last argument true) runs the same pairing check first, so the mismatched
  // file stays.
  EXPECT_EQ(m_util.LoadPrivateKey(m_leaf.get(), nullptr, true), VeskX509Util::kNoDirectory);
  EXPECT_TRUE(std::filesystem::exists(KeyPath(m_leaf.get())));
}

TEST_F(PrivateKeys, Removal) {
  struct Row {
    const char* what;
    bool marker;
    const char* password;
    bool removed;
  };
  // A wrong password must leave both the key and the marker in place; a right one removes the key
  // whether or not a marker exists.
  const Row rows[] = {
      {"with the marker", true, "pw", true},
      {"without the marker", false, "pw", true},
      {"wrong password", true, "nope", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_app.Presenter().ClearRecords();
    // The key is written fresh for each row, since a successful row deletes it.
    vesktest::WriteKeyFile(KeyPath(m_leaf.get()), m_leaf.get(), m_leaf.key.get(), "pw");
    if (row.marker) vesktest::WriteText(MarkerPath(m_leaf.get()), "");
    AnswerPassword({true, row.password});
    EVP_PKEY* untouched = nullptr;
    // Removal still asks for and checks the password. On success both the key file and any marker
    // go, and the key pointer stays null.
    const unsigned long result = m_util.LoadPrivateKey(m_leaf.get(), &untouched, true);
    EXPECT_EQ(untouched, nullptr) << "removal hands out no key";
    EXPECT_EQ(result == 0, row.removed) << std::hex << result;
    EXPECT_EQ(std::filesystem::exists(KeyPath(m_leaf.get())), !row.removed);
    // The marker remains afterwards only if it was planted and the key was not removed.
    EXPECT_EQ(std::filesystem::exists(MarkerPath(m_leaf.get())), row.marker && !row.removed);
    EXPECT_EQ(BoxTexts(), row.removed ? std::vector<std::string>{"Certificate private key removed"}
                                      : std::vector<std::string>{});
    // Any leftover marker is cleared so the next row starts without one unless that row plants it.
    std::filesystem::remove(MarkerPath(m_leaf.get()));
  }
}

// Marks a file immutable for its lifetime, so that not even its owner can delete it.
class Immutable final {
 public:
  // The flag ioctls work on a read-only descriptor. Setting FS_IMMUTABLE_FL needs file-system
  // support and the CAP_LINUX_IMMUTABLE capability, so m_set records whether it succeeded.
  explicit Immutable(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY)) {
    int flags = 0;
    // The comma expression adds the flag only after the read succeeded, then writes it back;
    // short-circuiting skips both steps when the open or the read fails.
    m_set = m_fd >= 0 && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0 &&
            (flags |= FS_IMMUTABLE_FL, ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags) == 0);
  }
  // Only the immutable bit is cleared, leaving other flags as they were, and only when this object
  // set it, so the file can be deleted again once the test ends.
  ~Immutable() {
    int flags = 0;
    if (m_set && ::ioctl(m_fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(m_fd, FS_IOC_SETFLAGS, &flags);
    }
    if (m_fd >= 0) ::close(m_fd);
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool Set() const { return m_set; }

 private:
  int m_fd;
  bool m_set = false;
};

TEST_F(PrivateKeys, AKeyFileThatCannotBeDeletedIsReported) {
  const std::string path = KeyPath(m_leaf.get());
  vesktest::WriteKeyFile(path, m_leaf.get(), m_leaf.key.get(), "pw");
  vesktest::WriteText(MarkerPath(m_leaf.get()), "");
  // pinned is a local, so it is destroyed and unpins the file before the fixture tears down the
  // folder.
  Immutable pinned(path);
  // Without the flag the deletion would succeed, and the test would not exercise the failure it is
  // about.
  if (!pinned.Set()) GTEST_SKIP() << "the file system or the user cannot make files immutable";
  AnswerPassword({true, "pw"});
  // The password is right and the key matches, so only the deletion fails, and the load returns
  // kNoDirectory.
  EXPECT_EQ(m_util.LoadPrivateKey(m_leaf.get(), nullptr, true), VeskX509Util::kNoDirectory);
  const auto texts = BoxTexts();
  ASSERT_EQ(texts.size(), 1u);
  // Deleting an immutable file fails with EPERM. The box text holds that error's text, then a
  // newline and the "not removed" line.
  EXPECT_NE(texts[0].find(std::strerror(EPERM)), std::string::npos) << texts[0];
  EXPECT_NE(texts[0].find("\nCertificate private key not removed"), std::string::npos) << texts[0];
  // When the key cannot be deleted, its marker is kept too.
  EXPECT_TRUE(std::filesystem::exists(MarkerPath(m_leaf.get()))) << "the marker stays with its key";
}

TEST_F(PrivateKeys, DamagedKeyFilesAreReportedBeforeAnyPasswordIsAsked) {
  vesktest::WriteKeyFile(m_dir / "good.evp", m_leaf.get(), m_leaf.key.get(), "pw");
  const std::vector<unsigned char> good = ReadBytes(m_dir / "good.evp");
  std::vector<unsigned char> flipped = good;
  flipped[1] ^= 0x7F;  // the outer length no longer fits the file
  struct Row {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // Each row must fail during parsing: empty, truncated, wrongly sized, or not DER at all.
  const Row rows[] = {
      {"empty", {}},
      {"one byte", {0x30}},
      {"cut in half", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
      {"last byte missing", {good.begin(), good.end() - 1}},
      {"length beyond the end", {0x30, 0x84, 0x7F, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0x03}},
      {"outer length damaged", flipped},
      {"PEM text", {'-', '-', '-', '-', '-', 'B', 'E', 'G', 'I', 'N', '\n'}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row overwrites the key file planted by the previous one.
    WriteBytes(KeyPath(m_leaf.get()), row.bytes);
    // No key is wanted and no removal is asked. The result must be a library error, distinct from
    // both success and kNoDirectory.
    const unsigned long result = m_util.LoadPrivateKey(m_leaf.get(), nullptr, false);
    EXPECT_NE(result, 0u);
    EXPECT_NE(result, VeskX509Util::kNoDirectory);
    EXPECT_NE(crypto::ErrorLib(result), 0) << std::hex << result;
  }
  // No answer was queued and no dialog appears in any row, which shows the file is parsed before
  // any password is asked.
  EXPECT_TRUE(m_app.Presenter().Dialogs().empty());
  EXPECT_TRUE(m_app.Presenter().Boxes().empty());
}

}  // namespace
