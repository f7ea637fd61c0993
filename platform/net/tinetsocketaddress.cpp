// SPDX-License-Identifier: Apache-2.0
// Socket addresses of either family and their texts.
#include "platform/net/tinetsocketaddress.h"

#include <arpa/inet.h>
#include <cstring>

namespace {

// Gives TINetSocketAddress its family views over one sockaddr_storage: V4 and V6 read the same
// bytes as sockaddr_in or sockaddr_in6, and each method picks its view from the stored family.
// Setters that change family save the port, zero the storage, then write family, port and address,
// so nothing of the other family's fields remains.
sockaddr_in& V4(sockaddr_storage& s) { return reinterpret_cast<sockaddr_in&>(s); }
const sockaddr_in& V4(const sockaddr_storage& s) { return reinterpret_cast<const sockaddr_in&>(s); }
sockaddr_in6& V6(sockaddr_storage& s) { return reinterpret_cast<sockaddr_in6&>(s); }
const sockaddr_in6& V6(const sockaddr_storage& s) { return reinterpret_cast<const sockaddr_in6&>(s); }

}  // namespace

TINetSocketAddress::TINetSocketAddress(std::uint16_t port, std::uint32_t address, short family) {
  m_address.ss_family = static_cast<sa_family_t>(family);
  V4(m_address).sin_port = port;
  V4(m_address).sin_addr.s_addr = address;
}

std::uint16_t TINetSocketAddress::GetPort() const {
  return GetFamily() == AF_INET6 ? V6(m_address).sin6_port : V4(m_address).sin_port;
}

void TINetSocketAddress::SetPort(std::uint16_t networkPort) {
  if (GetFamily() == AF_INET6) {
    V6(m_address).sin6_port = networkPort;
  } else {
    V4(m_address).sin_port = networkPort;
  }
}

std::uint32_t TINetSocketAddress::GetNetworkAddress() const {
  return GetFamily() == AF_INET6 ? kNone : V4(m_address).sin_addr.s_addr;
}

void TINetSocketAddress::SetNetworkAddress(std::uint32_t networkAddress) {
  // The port is read through the old family's view before the zeroing below wipes it.
  const std::uint16_t port = GetPort();
  m_address = sockaddr_storage{};
  m_address.ss_family = AF_INET;
  V4(m_address).sin_port = port;
  V4(m_address).sin_addr.s_addr = networkAddress;
}

bool TINetSocketAddress::SetNetworkAddress(const char* dotted) {
  in_addr parsed{};
  // inet_pton, unlike inet_addr, accepts only the four-part decimal form and keeps
  // 255.255.255.255 apart from a failure.
  if (!dotted || ::inet_pton(AF_INET, dotted, &parsed) != 1) return false;
  SetNetworkAddress(parsed.s_addr);
  return true;
}

bool TINetSocketAddress::SetAddressText(const char* text) {
  // IPv4 is tried first, so a dotted text always yields an IPv4 address; a failed try changes
  // nothing, so the IPv6 attempt starts from the old value.
  if (SetNetworkAddress(text)) return true;
  in6_addr parsed{};
  if (!text || ::inet_pton(AF_INET6, text, &parsed) != 1) return false;
  const std::uint16_t port = GetPort();
  m_address = sockaddr_storage{};
  m_address.ss_family = AF_INET6;
  V6(m_address).sin6_port = port;
  V6(m_address).sin6_addr = parsed;
  return true;
}

std::string TINetSocketAddress::GetNetworkAddressAsString() const {
  // Starts empty so a failed inet_ntop yields an empty string; INET6_ADDRSTRLEN fits either
  // family's text.
  char text[INET6_ADDRSTRLEN] = "";
  if (GetFamily() == AF_INET6) {
    ::inet_ntop(AF_INET6, &V6(m_address).sin6_addr, text, sizeof text);
  } else {
    ::inet_ntop(AF_INET, &V4(m_address).sin_addr, text, sizeof text);
  }
  return text;
}

socklen_t TINetSocketAddress::RawSize() const {
  // Passed to the system with RawAddress, so it must match the family rather than the whole
  // storage.
  return GetFamily() == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

bool TINetSocketAddress::IsAddressDottedDecimal(const char* text) {
  in_addr parsed{};
  return text && ::inet_pton(AF_INET, text, &parsed) == 1;
}
