// SPDX-License-Identifier: Apache-2.0
// The sorting rule of imported certificates and the duplicate check of a destination list.
#include <memory>

#include "palisar/crypto/opensslptr.h"

#include "palisar/dialogs/veskimportsort_p.h"
#include "palisar/store/veskx509util.h"

namespace palisar::detail {
namespace {

// Lets unique_ptr free the decoded extension with the library's own free function.
struct BasicConstraintsFree {
  void operator()(BASIC_CONSTRAINTS* p) const { ::BASIC_CONSTRAINTS_free(p); }
};

// The tab field indexes CategoryLists and CategoryCounts, so only these four places may be used as
// indexes; NotStored's -1 must never reach them.
constexpr ImportPlace kPersonal{ImportTarget::Personal, VeskX509Util::kPersonal, 0};
constexpr ImportPlace kOther{ImportTarget::Other, VeskX509Util::kOther, 1};
constexpr ImportPlace kIntermediate{ImportTarget::IntermediateCAs, VeskX509Util::kIntermediateCAs, 2};
constexpr ImportPlace kTrusted{ImportTarget::TrustedCAs, VeskX509Util::kTrustedCAs, 3};
constexpr ImportPlace kNotStored{ImportTarget::NotStored, 0, -1};

}  // namespace

// Compares names only; no signature is checked.
bool IsSelfSigned(X509* cert) {
  return cert && ::X509_NAME_cmp(::X509_get_issuer_name(cert), ::X509_get_subject_name(cert)) == 0;
}

bool IsCertificateAuthority(X509* cert) {
  if (!cert) return false;
  std::unique_ptr<BASIC_CONSTRAINTS, BasicConstraintsFree> constraints(
      static_cast<BASIC_CONSTRAINTS*>(::X509_get_ext_d2i(cert, NID_basic_constraints, nullptr, nullptr)));
  // A missing or undecodable extension gives null, which answers false, as does a CA flag of zero.
  return constraints && constraints->ca;
}

ImportPlace ChooseImportPlace(X509* cert, bool fromPkcs12, int position) {
  // SortImported starts a PKCS#12 file at first = 1, so this case is only reached by direct
  // callers.
  if (fromPkcs12 && position == 0) return kPersonal;
  const bool selfSigned = IsSelfSigned(cert);
  if (IsCertificateAuthority(cert)) return selfSigned ? kTrusted : kIntermediate;
  if (selfSigned) return kTrusted;
  // E.g. a plain end-entity certificate at position 2 is NotStored from a PKCS#12 file but Other
  // from a PEM file.
  return fromPkcs12 ? kNotStored : kOther;
}

bool IsAlreadyStored(STACK_OF(X509)* list, X509* cert) {
  if (!list || !cert) return false;
  // The lookup takes non-const pointers but changes nothing.
  return ::X509_find_by_issuer_and_serial(list, ::X509_get_issuer_name(cert),
                                          const_cast<ASN1_INTEGER*>(::X509_get0_serialNumber(cert))) != nullptr;
}

bool SortImported(STACK_OF(X509)* read, int first, const CategoryLists& lists, CategoryCounts& counts,
                  const SortWatcher& watch) {
  // Only a PKCS#12 file's others start after its first certificate.
  const bool fromPkcs12 = first > 0;
  for (int i = first; read && i < sk_X509_num(read); ++i) {
    // A copy is stored, so read keeps its own certificates and each destination owns what it
    // receives.
    crypto::X509Ptr copy(::X509_dup(sk_X509_value(read, i)));
    if (!copy) return false;
    const ImportPlace place = ChooseImportPlace(copy.get(), fromPkcs12, i);
    // Skipped before tab -1 is used as an index.
    if (place.target == ImportTarget::NotStored) continue;
    STACK_OF(X509)* destination = lists[static_cast<std::size_t>(place.tab)];
    const bool already = IsAlreadyStored(destination, copy.get());
    // Told even of duplicates and of a null destination.
    if (watch) watch(place, copy.get(), already);
    if (already || !destination) continue;
    // On failure the X509Ptr still owns the copy and frees it.
    if (sk_X509_push(destination, copy.get()) <= 0) return false;
    copy.release();  // the list owns it now
    // Counts are only added to, so the caller zeroes them first.
    ++counts[static_cast<std::size_t>(place.tab)];
  }
  return true;
}

}  // namespace palisar::detail
