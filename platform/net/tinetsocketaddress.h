// SPDX-License-Identifier: Apache-2.0
// A socket address of either family: family, port and address, kept in network byte order.
#pragma once

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

#include "platform/export.h"

// An IPv4 address (the family the line's fields were made for) or an IPv6 one.
// The IPv4 operations (GetNetworkAddress, SetNetworkAddress with a number or a
// dotted text) see and make IPv4 addresses only; the text operations take and
// give either family.
class VESK_PLATFORM_EXPORT TINetSocketAddress final {
 public:
  // The "no address" value, 255.255.255.255.
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // The "any address" value, 0.0.0.0.
  static constexpr std::uint32_t kAny = 0;

  // port and address in network byte order; an IPv4 address.
  explicit TINetSocketAddress(std::uint16_t port = 0, std::uint32_t address = kAny,
                              short family = AF_INET);

  short GetFamily() const { return static_cast<short>(m_address.ss_family); }
  // Network byte order.
  std::uint16_t GetPort() const;
  void SetPort(std::uint16_t networkPort);
  // The IPv4 address in network byte order; kNone for an IPv6 address.
  std::uint32_t GetNetworkAddress() const;
  // Makes this an IPv4 address (the port stays).
  void SetNetworkAddress(std::uint32_t networkAddress);

  // Sets the IPv4 address from strict dotted-decimal text ("a.b.c.d"); answers false and
  // leaves the address alone for anything else, null included.
  bool SetNetworkAddress(const char* dotted);
  // Sets the address from an IPv4 dotted text or an IPv6 text ("::1", without
  // brackets), keeping the port; false (nothing changed) for anything else.
  bool SetAddressText(const char* text);
  // The address as text: dotted decimal, or the IPv6 form ("::1").
  std::string GetNetworkAddressAsString() const;

  // Whether text is a strict dotted-decimal IPv4 address; 255.255.255.255 is one.
  static bool IsAddressDottedDecimal(const char* text);

  // For the system's calls.
  const sockaddr* RawAddress() const { return reinterpret_cast<const sockaddr*>(&m_address); }
  socklen_t RawSize() const;

 private:
  sockaddr_storage m_address{};
};
