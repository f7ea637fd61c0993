// The SSL connection's certificate display: the server's certificate for the certificate viewer.
#include "palisar/line/vesksslcomm.h"
#include "palisar/x509/veskx509cert.h"

void VeskSSLComm::ShowCertificate(char* title) {
  X509* peer = GetPeerCertificate();
  if (!peer) return;
  const VerifyCertData& record = *m_verifyData;
  VeskX509Certificate certificate(m_window, peer, m_security, record.caStack, record.verifyServer, record.checkCRL,
                                  false);
  // The viewer shows the handshake's verdict, an accepted problem included, not a fresh one.
  certificate.status = record.peerStatus;
  // Not yet wired: the certificate viewer (VeskCertificateDlg, template 22251, parent
  // m_window, record.dateFormat, title, no SSL connection, position 0,0) opens here, modal.
  static_cast<void>(title);
}
