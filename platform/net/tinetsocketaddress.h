// An IPv4 socket address: family, port and address, all kept in network byte order.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>

#include "platform/export.h"

class VESK_PLATFORM_EXPORT TINetSocketAddress final {
 public:
  // The "no address" value, 255.255.255.255.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // The "any address" value, 0.0.0.0.
  static constexpr std::uint32_t kAny = 0;

  // port and address in network byte order.
  explicit TINetSocketAddress(std::uint16_t port = 0, std::uint32_t address = kAny,
                              short family = AF_INET);

  short GetFamily() const { return static_cast<short>(m_address.sin_family); }
  // Network byte order.
  std::uint16_t GetPort() const { return m_address.sin_port; }
  void SetPort(std::uint16_t networkPort) { m_address.sin_port = networkPort; }
  // Network byte order.
  std::uint32_t GetNetworkAddress() const { return m_address.sin_addr.s_addr; }
  void SetNetworkAddress(std::uint32_t networkAddress) { m_address.sin_addr.s_addr = networkAddress; }

  // Sets the address from strict dotted-decimal text ("a.b.c.d"); answers false and
  // leaves the address alone for anything else, null included.
  bool SetNetworkAddress(const char* dotted);
  // The address as dotted decimal text.
  std::string GetNetworkAddressAsString() const;

  // Whether text is a strict dotted-decimal IPv4 address; 255.255.255.255 is one.
  static bool IsAddressDottedDecimal(const char* text);

  const sockaddr_in& Raw() const { return m_address; }

 private:
  sockaddr_in m_address{};
};
