// SPDX-License-Identifier: Apache-2.0
// Fetching a fresh revocation list from a certificate's distribution points through the download window.
#include <cerrno>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "palisar/crypto/sslerrors_p.h"
#include "palisar/store/storefile_p.h"
#include "palisar/store/veskx509util.h"
#include "palisar/x509/veskx509cert.h"
#include "palisar/x509/veskx509policy.h"
#include "platform/window/twindow.h"
#include "quenor/base/veskdiskobject.h"
#include "quenor/base/veskformat.h"
#include "quenor/download/veskdownloadfile.h"

namespace crypto = palisar::crypto;

namespace {

constexpr int kInvalidPointText = 22364;  // "%s\r\nCRL Distribution point is invalid"
constexpr int kDownloadedText = 22365;    // "CRL: %s, containing %lu bytes, downloaded in ..."
constexpr char kWindowCaption[] = "Brisca";
// The value of a URI name begins with its type's prefix.
constexpr std::size_t kUrlPrefixLength = 4;  // "URL="
constexpr char kTempFolder[] = "/temp/";

void Tell(TWindow* parent, const std::string& text) {
  if (parent) parent->SendMessage(VeskX509Util::kCrlDownloadMessage, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The disk object's text for a system error on path.
std::string DiskErrorText(int error, const std::string& path) {
  VeskDiskObject disk;
  disk.SetSystemErrorMessage(error, path);
  return disk.GetErrorMessage();
}

// Puts a copy of source at target, replacing an earlier file only once the copy is
// complete, so that a failed copy leaves the issuer's lists as they were. Answers ""
// or the reason.
std::string CopyWhole(const std::string& source, const std::string& target) {
  std::ifstream in(source, std::ios::binary);
  if (!in) return DiskErrorText(errno ? errno : ENOENT, source);
  palisar::detail::ReplacingFile file(target);
  if (unsigned long error = file.Open()) return DiskErrorText(crypto::ErrorReason(error), target);
  std::vector<char> buffer(64 * 1024);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<int>(in.gcount());
    if (n > 0 && ::BIO_write(file.Bio(), buffer.data(), n) != n) return DiskErrorText(EIO, target);
  }
  if (in.bad()) return DiskErrorText(EIO, source);
  if (unsigned long error = file.Commit()) return DiskErrorText(crypto::ErrorReason(error), target);
  return {};
}

}  // namespace

bool VeskX509Util::DownloadNewCRL(X509* cert) {
  if (!cert) return false;
  const std::string crls = CrlFolder();
  if (crls.empty()) return false;
  const std::string destination = crls + "/" + IssuerHash(::X509_get_issuer_name(cert)) + "/";
  // Every attempt downloads into the temporary file named after the first usable
  // name; a fetched file stays there afterwards, a failed attempt leaves none.
  std::string tempName;
  std::string url;  // the last URL examined
  bool ok = false;
  bool downloaded = false;
  bool failure = false;  // a distribution point without names
  VeskX509Certificate wrapper(m_parent, cert, m_security, nullptr, false, false, false);
  VeskX509CRLDistPoints* points = wrapper.getDistributionPoints();
  const int count = points ? points->getCount() : 0;
  for (int p = 0; p < count && !downloaded; ++p) {
    VeskX509CRLDistPoint* point = points->getDistPoint(p);
    VeskX509DistPointName* pointName = point ? point->getName() : nullptr;
    VeskX509Names* names = pointName ? pointName->getFullName() : nullptr;
    if (!names || !names->IsPresent()) {
      failure = true;
      continue;
    }
    for (int n = 0; n < names->getCount(); ++n) {
      VeskX509Name* name = names->getName(n);
      const std::string value = name ? name->getValue() : std::string();
      std::string fileName;
      if (name && name->getType() == GEN_URI) {
        url = value.size() > kUrlPrefixLength ? value.substr(kUrlPrefixLength) : std::string();
        if (downloaded) break;
        ok = GetCRLFileName(value, fileName);
      } else {
        url.clear();
        ok = false;
      }
      if (!ok) {
        Tell(m_parent, FormatCatalogueText(Text(kInvalidPointText).c_str(), value.c_str()));
        continue;
      }
      if (tempName.empty()) tempName = fileName;
      std::string tempFile = crls + kTempFolder + tempName;
      // Only the folder is made beforehand: the download puts the file in place
      // whole, so an empty file standing for a list is never left behind.
      VeskDiskObject().CreateDirectoryA(crls + kTempFolder);
      auto window = std::make_unique<VeskDownloadFile>(m_parent, kWindowCaption, url.c_str(), tempFile.data(),
                                                       false, false);
      window->Execute();
      if (window->Result != 0) {
        ok = false;
        // Whatever an earlier attempt left under this name is no list of this one.
        if (VeskDiskObject().FileExists(tempFile)) VeskDiskObject().RemoveFile(tempFile);
        // The outcome in words, with the reason of a failed transfer.
        Tell(m_parent, url + "\r\n" + window->GetResultText());
        continue;
      }
      const std::string error = CopyWhole(tempFile, destination + tempName);
      if (!error.empty()) {
        ok = false;
        Tell(m_parent, error);
        continue;
      }
      downloaded = true;
      Tell(m_parent, FormatCatalogueText(Text(kDownloadedText).c_str(), tempName.c_str(),
                                         static_cast<unsigned long>(window->TotalBytes),
                                         static_cast<double>(window->Elapsed) * 0.001,
                                         static_cast<double>(window->Speed)));
    }
  }
  if (ok && !failure) return true;
  Tell(m_parent, FormatCatalogueText(Text(kInvalidPointText).c_str(), url.c_str()));
  return false;
}
