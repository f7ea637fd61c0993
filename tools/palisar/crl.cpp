// palisar crl: the revocation lists, and what their downloads tell the tool's window.
#include <cstdio>
#include <string>

#include "palisar/store/veskx509util.h"
#include "platform/winapi/codepage.h"
#include "platform/window/twindow.h"
#include "tools/palisar/commands.h"

void ReportCrlDownloads(TWindow& window) {
  window.SetResponse(VeskX509Util::kCrlDownloadMessage, [](WPARAM, LPARAM text) -> LRESULT {
    if (!text) return 0;
    std::string line = Cp1252ToUtf8(reinterpret_cast<const char*>(text));
    // One message may hold several lines (a URL, then what became of it).
    for (std::size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos;) line.replace(at, 2, "\n         ");
    std::fprintf(stderr, "palisar: %s\n", line.c_str());
    return 0;
  });
}
