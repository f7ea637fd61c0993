// The line's SSL operations, as they stand before the SSL connection class joins the line.
//
// Nothing builds an SSL connection yet, so m_ssl and m_certificate stay null and
// every operation here takes its "no SSL connection" branch. The SSL connection's
// own work (handshake, SSL data, shutdown, certificate texts) is added here.
#include <cassert>

#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/vesksocket.h"
#include "palisar/line/veskusesecurity.h"

int VeskCommLine::SSLLineConnect(int method, bool verifyServer, bool checkCRL, bool unattended,
                                 char* certificateFile, char* password) {
  if (!m_security->LibrariesInited()) throw VeskSecurityException();
  m_sslErrorCode = 0;
  // Starting SSL on a connected line needs the SSL connection class; until it is
  // here no state allows the operation.
  return kWrongState;
}

int VeskCommLine::SSLSendData(char* data, int& count) {
  count = 0;
  m_sendDone = false;
  return kWrongState;
}

int VeskCommLine::SSLRecvData(char* buffer, int& count) {
  count = 0;
  return kWrongState;
}

int VeskCommLine::SSLDisconnect(bool& early) {
  early = false;
  // With SSL active the connection's shutdown would run here first (state 8,
  // waiting results returned early, -7004 on failure).
  DestroySSLObjects();
  return 0;
}

void VeskCommLine::DestroySSLObjects() {
  assert(m_ssl == nullptr && m_certificate == nullptr);  // nothing builds them yet
}

std::string VeskCommLine::GetSecurityInfo() { return ""; }

std::string VeskCommLine::GetSSLErrors(bool& hasError) {
  hasError = false;
  return "";
}

std::string VeskCommLine::GetSSLErrorString() { return "***"; }

std::uint16_t VeskCommLine::GetClientCertificateError() { return 1; }

std::uint16_t VeskCommLine::GetServerCertificateError() { return 1; }

bool VeskCommLine::ShowSSLCertificate(char* title) { return false; }

bool VeskCommLine::UpdateCertVerifyOptions(bool verifyServer, bool checkCRL) { return false; }

std::string VeskCommLine::QueryCertificate(bool client, int item, VeskDate::DateFormat dateFormat) {
  return "";
}
