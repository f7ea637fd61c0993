// SPDX-License-Identifier: Apache-2.0
// What the client-certificate choice tells the host window, and its description of a rejected certificate.
#pragma once

#include <string>

#include "platform/winapi/winapi.h"
#include "quenor/base/veskdate.h"

class TWindow;
class VeskX509Certificate;

namespace palisar::detail {

// Sent twice, synchronously, for every rejected client certificate, wParam 0 both
// times: first lParam points to the description (valid during the call only), then
// lParam holds the catalogue id of the reason.
constexpr UINT kClientCertRejectedMessage = 1125;  // the user message base + 101

// Catalogue ids the choice shows.
constexpr int kClientCertCaption = 22217;  // "SSL user authorization"
constexpr int kValidToText = 22107;        // "Valid to"
constexpr int kKeyNotAuthorizedText = 22537;
constexpr int kInvalidPasswordText = 22559;
constexpr int kCertFileUnreadableText = 22932;  // "The client certificate file cannot be read"

// The subject's entries, one a line, then "Valid to: " and the end of validity in
// the date convention.
std::string DescribeRejected(VeskX509Certificate& cert, VeskDate::DateFormat dateFormat);

// Sends the two rejection messages to window (nothing without a window).
void NotifyRejected(TWindow* window, const std::string& description, int reasonId);

}  // namespace palisar::detail
