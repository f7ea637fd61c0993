// SPDX-License-Identifier: Apache-2.0
// The SSL connection's certificate display: the server's certificate in the certificate viewer.
#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/line/vesksslcomm.h"
#include "palisar/x509/veskx509cert.h"

void VeskSSLComm::ShowCertificate(char* title) {
  X509* peer = GetPeerCertificate();
  if (!peer) return;
  const VerifyCertData& record = *GetVerifyData();
  // Verified as the handshake was, then marked with the handshake's verdict, so that
  // the user sees what was decided, an accepted problem included.
  VeskX509Certificate cert(record.window, peer, record.security, record.caStack, record.verifyServer,
                           record.checkCRL, false);
  cert.status = record.peerStatus;
  VeskCertificateDlg viewer(record.window, record.security, record.dateFormat, title, nullptr, &cert, TPoint(0, 0),
                            VeskCertificateDlg::kTemplate);
  viewer.Execute();
}
