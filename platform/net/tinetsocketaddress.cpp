// IPv4 socket addresses and their dotted-decimal texts.
#include "platform/net/tinetsocketaddress.h"

#include <arpa/inet.h>

TINetSocketAddress::TINetSocketAddress(std::uint16_t port, std::uint32_t address, short family) {
  m_address.sin_family = static_cast<sa_family_t>(family);
  m_address.sin_port = port;
  m_address.sin_addr.s_addr = address;
}

bool TINetSocketAddress::SetNetworkAddress(const char* dotted) {
  in_addr parsed{};
  // inet_pton, unlike inet_addr, accepts only the four-part decimal form and keeps
  // 255.255.255.255 apart from a failure.
  if (!dotted || ::inet_pton(AF_INET, dotted, &parsed) != 1) return false;
  m_address.sin_addr = parsed;
  return true;
}

std::string TINetSocketAddress::GetNetworkAddressAsString() const {
  char text[INET_ADDRSTRLEN] = "";
  ::inet_ntop(AF_INET, &m_address.sin_addr, text, sizeof text);
  return text;
}

bool TINetSocketAddress::IsAddressDottedDecimal(const char* text) {
  in_addr parsed{};
  return text && ::inet_pton(AF_INET, text, &parsed) == 1;
}
