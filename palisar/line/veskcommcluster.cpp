// SPDX-License-Identifier: Apache-2.0
// The sockets layer's description and the local computer's name and address.
#include "palisar/line/veskcommcluster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "palisar/resources/palisarmodule.h"
#include "quenor/base/veskmsgs.h"

namespace {

constexpr int kCaptionNetworkInfo = 22402;
constexpr int kCaptionComputerInfo = 22403;
constexpr int kTextClusterFormat = 22405;
constexpr int kTextComputerFormat = 22406;
constexpr int kTextNameNotAvailable = 22408;
constexpr int kTextNetworkNotReady = 22409;

// Sizes of the buffers the texts are composed in, terminator included.
constexpr int kFormatSize = 128;
constexpr int kInfoSize = 256;
constexpr int kAllInfoSize = 512;

// Formats with a catalogue text as the format. The catalogue is our own
// constant table, and each caller passes the arguments its text asks for.
template <class... Args>
std::string FormatCatalogue(const char* format, std::size_t size, Args... args) {
  std::string out(size, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  const int n = std::snprintf(out.data(), size, format, args...);
#pragma GCC diagnostic pop
  out.resize(n < 0 ? 0 : std::min(static_cast<std::size_t>(n), size - 1));
  return out;
}

void CopyCut(const std::string& text, char* out, std::size_t size) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

VeskCommCluster::VeskCommCluster(char* name, TWindow* mainWindow)
    : TSocketManager(1, 1, true),
      m_clusterName(name),
      m_mainWindow(mainWindow),
      m_computerName(std::make_unique<char[]>(kBufferSize)),
      m_computerAddress(std::make_unique<char[]>(kBufferSize)) {
  GetPalisarModule();  // the boxes show this library's texts
}

VeskCommCluster::~VeskCommCluster() = default;

void VeskCommCluster::SetMainWindow(TWindow* mainWindow) {
  m_mainWindow = mainWindow;
  m_msgs = std::make_unique<VeskMsgs>(mainWindow);
}

const char* VeskCommCluster::GetClusterInfo() const { return GetDescription().c_str(); }

const char* VeskCommCluster::GetComputerNameA() {
  if (m_lookup.GetHostName(m_computerName.get(), kBufferSize) == 0) return m_computerName.get();
  if (!m_msgs) return nullptr;
  char format[kFormatSize];
  m_msgs->LoadStringA(kTextNameNotAvailable, format, sizeof format);
  CopyCut(FormatCatalogue(format, kBufferSize, m_lookup.GetLastError()), m_computerName.get(),
          kBufferSize);
  return m_computerName.get();
}

const char* VeskCommCluster::GetComputerAddress() {
  const char* name = GetComputerNameA();
  // Without boxes a failed name is null; with them it is an error text, which the
  // lookup then fails to find, as it would any unknown name.
  if (name && m_lookup.GetHostAddress(m_computerAddress.get(), kBufferSize, name) == 0) {
    return m_computerAddress.get();
  }
  if (!m_msgs) return nullptr;
  char format[kFormatSize];
  m_msgs->LoadStringA(kTextNetworkNotReady, format, sizeof format);
  const std::string withNumber = std::string(format) + "(%i)";
  CopyCut(FormatCatalogue(withNumber.c_str(), kBufferSize, m_lookup.GetLastError()), m_computerAddress.get(),
          kBufferSize);
  return m_computerAddress.get();
}

std::string VeskCommCluster::CommClusterInfoText() {
  if (!m_msgs) return "";
  char format[kFormatSize];
  m_msgs->LoadStringA(kTextClusterFormat, format, sizeof format);
  return FormatCatalogue(format, kInfoSize, GetDescription().c_str(),
                         static_cast<int>(GetVersionMajor()), static_cast<int>(GetVersionMinor()),
                         GetMaxSockets(), GetSystemStatus().c_str());
}

std::string VeskCommCluster::ComputerCommInfoText() {
  if (!m_msgs) return "";
  // The address first: it looks the name up again, into its own buffer.
  const char* address = GetComputerAddress();
  const char* name = GetComputerNameA();
  char format[kFormatSize];
  m_msgs->LoadStringA(kTextComputerFormat, format, sizeof format);
  return FormatCatalogue(format, kInfoSize, name ? name : "", address ? address : "");
}

void VeskCommCluster::GetCommClusterInfo() {
  if (!m_msgs) return;
  m_msgs->StrMessage(CommClusterInfoText().c_str(), 0, kCaptionNetworkInfo, false);
}

void VeskCommCluster::GetComputerCommInfo() {
  if (!m_msgs) return;
  m_msgs->StrMessage(ComputerCommInfoText().c_str(), 0, kCaptionComputerInfo, false);
}

void VeskCommCluster::ShowAllInfo() {
  if (!m_msgs) return;
  std::string text = CommClusterInfoText();
  if (text.size() > kAllInfoSize - 1) text.resize(kAllInfoSize - 1);
  text += "\r\n\r\n";
  text += ComputerCommInfoText();
  m_msgs->StrMessage(text.c_str(), 0, kCaptionNetworkInfo, false);
}
