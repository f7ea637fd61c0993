// SPDX-License-Identifier: Apache-2.0
// The certificate administration's revocation-list database file: PEM lists one after another.
#include <string>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/dialogs/roraredavuz.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/storeread_p.h"
#include "palisar/store/veskx509util.h"

namespace crypto = palisar::crypto;

namespace {

// Where an empty slot is reported: the function and line the store's error reports
// have always named for it, so that users' reports stay comparable.
constexpr char kSaveFunction[] = "SaveCRLStack";
constexpr int kEmptySlotLine = 474;

}  // namespace

unsigned long RoraRedaVuzinDlg::LoadCRLStack(STACK_OF(X509_CRL)** stack) {
  if (!stack) return VeskX509Util::kEmptySlot;
  if (!*stack) *stack = sk_X509_CRL_new_null();
  while (sk_X509_CRL_num(*stack) > 0) ::X509_CRL_free(sk_X509_CRL_pop(*stack));
  const std::string folder = m_util->CrlFolder();  // tells the user when there is no directory
  if (folder.empty()) return VeskX509Util::kNoDirectory;
  const std::string path = folder + palisar::detail::NativePath(Text(VeskX509Util::kCertFileName));
  crypto::ClearErrors();
  crypto::BioPtr bio(::BIO_new_file(path.c_str(), "r"));
  if (!bio) return crypto::GetFirstError();
  int count = 0;
  while (X509_CRL* crl = ::PEM_read_bio_X509_CRL(bio.get(), nullptr, nullptr, nullptr)) {
    sk_X509_CRL_push(*stack, crl);  // the caller's stack owns it now
    ++count;
  }
  const unsigned long result = palisar::detail::ReadResult(bio.get(), count);
  // The end of the file leaves a no-start-line entry behind; it is no failure.
  if (result == 0) crypto::ClearErrors();
  return result;
}

unsigned long RoraRedaVuzinDlg::SaveCRLStack(STACK_OF(X509_CRL)** stack) {
  const std::string folder = m_util->CrlFolder();
  if (folder.empty()) return VeskX509Util::kNoDirectory;
  const std::string path = folder + palisar::detail::NativePath(Text(VeskX509Util::kCertFileName));
  STACK_OF(X509_CRL)* crls = stack ? *stack : nullptr;
  crypto::ClearErrors();
  // Written beside the old file and renamed over it only when complete: a failed save
  // keeps the earlier database.
  palisar::detail::ReplacingFile file(path);
  if (const unsigned long error = file.Open()) return error;
  for (int i = 0; crls && i < sk_X509_CRL_num(crls); ++i) {
    X509_CRL* crl = sk_X509_CRL_value(crls, i);
    if (!crl) {
      crypto::PushOwnError(kSaveFunction, kEmptySlotLine);
      return VeskX509Util::kEmptySlot;
    }
    if (::PEM_write_bio_X509_CRL(file.Bio(), crl) != 1) return crypto::PeekFirstError();
  }
  return file.Commit();
}
