// SPDX-License-Identifier: Apache-2.0
// The URL download service against a local HTTP server: bytes, stages, failures, abort and cache.
#include "platform/urlmon/urlmon.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/winapi/fileapi.h"
#include "tests/support/downloadpeers.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/scratchdir.h"

namespace {

using vesktest::CacheHome;
using vesktest::LocalHttpServer;
using vesktest::Pattern;
using vesktest::RefusingPort;
using vesktest::ReadFile;
using vesktest::ScratchDir;

// One OnProgress call: status code, bytes so far, announced total and the narrowed text.
struct Stage {
  ULONG code;
  ULONG progress;
  ULONG total;
  std::string text;
};

// Records every call; answers E_ABORT from OnProgress once abortWhen says so.
class RecordingCallback final : public IBindStatusCallback {
 public:
  std::vector<Stage> stages;
  // Checked after each stage is stored; when it returns true, OnProgress answers E_ABORT.
  std::function<bool(const Stage&)> abortWhen;
  // Returned by OnStartBinding. A failure here ends the download with E_ABORT before any stage is
  // reported.
  HRESULT startAnswer = S_OK;
  // refs counts references currently held and maxRefs the highest count reached, so tests can
  // check that one reference was held and all were released.
  int refs = 0;
  int maxRefs = 0;
  bool started = false;
  bool stopped = false;
  // Starts at E_FAIL, so a test expecting S_OK fails if OnStopBinding never ran.
  HRESULT stopResult = E_FAIL;
  std::string stopText;

  // Adds a reference before handing out the interface, so each successful call must be paired with
  // a Release.
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IBindStatusCallback) {
      AddRef();
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override {
    maxRefs = std::max(maxRefs, ++refs);
    return static_cast<ULONG>(refs);
  }
  // Never deletes the object, which lives on the test's stack.
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT GetPriority(LONG*) override { return E_NOTIMPL; }
  HRESULT OnStartBinding(DWORD, IBinding*) override {
    started = true;
    return startAnswer;
  }
  HRESULT OnLowResource(DWORD) override { return S_OK; }
  HRESULT OnProgress(ULONG progress, ULONG total, ULONG code, LPCWSTR text) override {
    stages.push_back({code, progress, total, Narrow(text)});
    return abortWhen && abortWhen(stages.back()) ? E_ABORT : S_OK;
  }
  HRESULT OnStopBinding(HRESULT result, LPCWSTR error) override {
    stopped = true;
    stopResult = result;
    stopText = Narrow(error);
    return S_OK;
  }
  HRESULT GetBindInfo(DWORD*, BINDINFO*) override { return S_OK; }
  HRESULT OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override { return S_OK; }
  HRESULT OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

  // The stage codes with consecutive repeats folded.
  std::vector<ULONG> Codes() const {
    // For example, codes 1, 2, 4, 5, 5, 5, 6 become 1, 2, 4, 5, 6.
    std::vector<ULONG> codes;
    for (const Stage& s : stages)
      if (codes.empty() || codes.back() != s.code) codes.push_back(s.code);
    return codes;
  }
  const Stage* Find(ULONG code) const {
    for (const Stage& s : stages)
      if (s.code == code) return &s;
    return nullptr;
  }
  // Searches from the back, so the latest report of the code is found.
  const Stage* Last(ULONG code) const {
    for (auto it = stages.rbegin(); it != stages.rend(); ++it)
      if (it->code == code) return &*it;
    return nullptr;
  }

 private:
  // Our texts are Windows-1252 widened byte for byte; the tests' texts are ASCII.
  static std::string Narrow(LPCWSTR text) {
    std::string out;
    // Keeps the low byte of each UTF-16 unit; a null text gives an empty string.
    for (; text && *text; ++text) out.push_back(static_cast<char>(*text));
    return out;
  }
};

// Sorted, so that listings compare equal whatever order the directory yields.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// m_site is the folder the local HTTP server serves, and m_out receives downloads. m_site is
// declared before m_server, so it exists when the server is given its path.
class UrlDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    // data.bin is 300 KiB plus 17 bytes, so its size is not round. big.bin is 2 MiB for the abort
    // test.
    m_site.Write("data.bin", m_data);
    m_site.Write("empty.bin", "");
    m_site.Write("big.bin", Pattern(2 << 20));
  }

  const std::string m_data = Pattern(300 * 1024 + 17);
  ScratchDir m_site;
  ScratchDir m_out;
  LocalHttpServer m_server{m_site.Path()};
};

// Refused inputs include empty text, no scheme, no host, a space in the host, unsupported schemes
// and a lone UTF-16 surrogate. A null URL is an argument error, not S_FALSE.
TEST(IsValidURL, AcceptsServedSchemesAndRefusesTheRest) {
  const struct {
    const wchar_t* url;
    HRESULT expected;
  } cases[] = {
      {L"http://127.0.0.1/crl/ca.crl", S_OK},
      {L"HTTPS://localhost:8443/x?y=1", S_OK},
      {L"ftp://127.0.0.1/pub/file", S_OK},
      {L"file:///tmp/x", S_OK},
      {L"ldap://127.0.0.1/cn=CA,o=Test?certificateRevocationList", S_OK},
      {L"", S_FALSE},
      {L"not a url", S_FALSE},
      {L"127.0.0.1/no-scheme", S_FALSE},
      {L"http://", S_FALSE},
      {L"http://exa mple.com/", S_FALSE},
      {L"gopher://127.0.0.1/", S_FALSE},
      {L"mailto:someone@localhost", S_FALSE},
      {L"http://127.0.0.1/\xD800", S_FALSE},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Narrows the wide URL for the failure message; the URLs are ASCII apart from the surrogate
    // row.
    for (const wchar_t* p = c.url; *p; ++p) shown.push_back(static_cast<char>(*p));
    EXPECT_EQ(IsValidURL(nullptr, c.url, 0), c.expected) << shown;
  }
  EXPECT_EQ(IsValidURL(nullptr, nullptr, 0), E_INVALIDARG);
}

// Through the nolength/ path the total is never announced, so the stages report 0 as total. The
// empty file still goes through every stage.
TEST_F(UrlDownload, WritesTheExactBytesAndReportsEachStage) {
  const struct {
    const char* path;
    std::size_t size;
    bool announced;
  } cases[] = {
      {"data.bin", m_data.size(), true},
      {"nolength/data.bin", m_data.size(), false},
      {"empty.bin", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string target = m_out / "got.bin";
    RecordingCallback callback;
    ASSERT_EQ(
        URLDownloadToFileA(nullptr, m_server.Url(c.path).c_str(), target.c_str(), 0, &callback),
        S_OK)
        << URLDownloadErrorText();
    EXPECT_EQ(ReadFile(target), c.size ? m_data : "");
    EXPECT_EQ(Names(m_out.Path()), std::vector<std::string>{"got.bin"});
    EXPECT_EQ(URLDownloadErrorText(), "");

    // In BINDSTATUS numbering: 1 finding resource, 2 connecting, 4 begin, 5 downloading, 6 end of
    // data.
    EXPECT_EQ(callback.Codes(), (std::vector<ULONG>{1, 2, 4, 5, 6}));
    EXPECT_EQ(callback.Find(BINDSTATUS_FINDINGRESOURCE)->text, "127.0.0.1");
    EXPECT_EQ(callback.Find(BINDSTATUS_CONNECTING)->text, "127.0.0.1");
    const ULONG total = c.announced ? static_cast<ULONG>(c.size) : 0;
    // Stages before the data carry total 0. From BEGINDOWNLOADDATA on they carry the size, when it
    // was announced.
    for (const Stage& s : callback.stages) EXPECT_EQ(s.total, s.code >= 4 ? total : 0) << s.code;
    EXPECT_EQ(callback.Last(BINDSTATUS_DOWNLOADINGDATA)->progress, c.size);
    EXPECT_EQ(callback.Last(BINDSTATUS_ENDDOWNLOADDATA)->progress, c.size);
    ULONG previous = 0;
    for (const Stage& s : callback.stages) {
      // Data-stage progress never goes down. For codes below 4 the expression compares previous
      // with itself, so only data stages are checked.
      EXPECT_GE(s.code < 4 ? previous : s.progress, previous);
      if (s.code >= 4) previous = s.progress;
    }
    EXPECT_TRUE(callback.started);
    EXPECT_TRUE(callback.stopped);
    EXPECT_EQ(callback.stopResult, S_OK);
    // Every reference the downloader took was released, and it never held more than one.
    EXPECT_EQ(callback.refs, 0);
    EXPECT_EQ(callback.maxRefs, 1);
  }
}

// The redirect/ path leads to data.bin. REDIRECTING comes before the data starts and carries the
// new URL.
TEST_F(UrlDownload, FollowsARedirectAndReportsItsTarget) {
  const std::string target = m_out / "got.bin";
  RecordingCallback callback;
  ASSERT_EQ(URLDownloadToFileA(nullptr, m_server.Url("redirect/data.bin").c_str(), target.c_str(),
                               0, &callback),
            S_OK)
      << URLDownloadErrorText();
  EXPECT_EQ(ReadFile(target), m_data);
  const std::vector<ULONG> codes = callback.Codes();
  const auto redirect = std::find(codes.begin(), codes.end(), BINDSTATUS_REDIRECTING);
  ASSERT_NE(redirect, codes.end());
  EXPECT_LT(redirect - codes.begin(),
            std::find(codes.begin(), codes.end(), BINDSTATUS_BEGINDOWNLOADDATA) - codes.begin());
  EXPECT_EQ(callback.Find(BINDSTATUS_REDIRECTING)->text, m_server.Url("data.bin"));
}

// Each failure returns its own HRESULT and passes the same code and error text to OnStopBinding.
// No data stage is reported, and the earlier kept.bin stays as it was, with no other file left
// behind. An empty textPart matches any text. Invalid URLs fail before stage 1, while the others
// reach it.
TEST_F(UrlDownload, FailuresSayWhyAndKeepTheEarlierFile) {
  RefusingPort refusing;
  const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/data.bin";
  const std::string missingFile = "file://" + (m_site / "missing.bin");
  const struct {
    std::string url;
    HRESULT expected;
    const char* textPart;
    bool reachesStageOne;
  } cases[] = {
      {"", INET_E_INVALID_URL, "not valid", false},
      {"htp:/127.0.0.1/x", INET_E_INVALID_URL, "not valid", false},
      {"gopher://127.0.0.1/x", INET_E_INVALID_URL, "not valid", false},
      {refused, INET_E_CANNOT_CONNECT, "", true},
      {m_server.Url("missing.bin"), INET_E_OBJECT_NOT_FOUND, "404", true},
      {missingFile, INET_E_OBJECT_NOT_FOUND, "", true},
      // A server must not lead a download to a local file.
      {m_server.Url("goto/file://" + (m_site / "data.bin")), INET_E_REDIRECT_FAILED, "", true},
  };
  const std::string target = m_out / "kept.bin";
  m_out.Write("kept.bin", "earlier");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    RecordingCallback callback;
    EXPECT_EQ(URLDownloadToFileA(nullptr, c.url.c_str(), target.c_str(), 0, &callback), c.expected);
    const std::string text = URLDownloadErrorText();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text.find(c.textPart), std::string::npos) << text;
    EXPECT_EQ(callback.stopResult, c.expected);
    EXPECT_EQ(callback.stopText, text);
    EXPECT_EQ(callback.Find(BINDSTATUS_FINDINGRESOURCE) != nullptr, c.reachesStageOne);
    EXPECT_EQ(callback.Find(BINDSTATUS_BEGINDOWNLOADDATA), nullptr);
    EXPECT_EQ(ReadFile(target), "earlier");
    EXPECT_EQ(Names(m_out.Path()), std::vector<std::string>{"kept.bin"});
  }
}

// A missing target folder returns E_FAIL, and the error text names the folder. No stage is
// reported, so nothing was fetched.
TEST_F(UrlDownload, UnwritableTargetFolderFailsBeforeFetching) {
  RecordingCallback callback;
  const std::string target = m_out / "no-such-folder/got.bin";
  EXPECT_EQ(
      URLDownloadToFileA(nullptr, m_server.Url("data.bin").c_str(), target.c_str(), 0, &callback),
      E_FAIL);
  EXPECT_NE(URLDownloadErrorText().find("no-such-folder"), std::string::npos)
      << URLDownloadErrorText();
  EXPECT_EQ(callback.Find(BINDSTATUS_FINDINGRESOURCE), nullptr);
}

// Abort comes on the first DOWNLOADINGDATA with nonzero progress. Since that is the last stage, no
// end-of-data stage follows it. The target keeps "earlier", and no partial file remains beside it.
TEST_F(UrlDownload, AbortFromProgressStopsMidTransferAndLeavesNoPartialFile) {
  const std::size_t size = 2 << 20;
  m_out.Write("kept.bin", "earlier");
  const std::string target = m_out / "kept.bin";
  RecordingCallback callback;
  callback.abortWhen = [](const Stage& s) {
    return s.code == BINDSTATUS_DOWNLOADINGDATA && s.progress > 0;
  };
  EXPECT_EQ(URLDownloadToFileA(nullptr, m_server.Url("slow/big.bin").c_str(), target.c_str(), 0,
                               &callback),
            E_ABORT);
  EXPECT_FALSE(URLDownloadErrorText().empty());
  EXPECT_EQ(callback.stopResult, E_ABORT);
  ASSERT_NE(callback.Last(BINDSTATUS_DOWNLOADINGDATA), nullptr);
  EXPECT_LT(callback.Last(BINDSTATUS_DOWNLOADINGDATA)->progress, size);
  EXPECT_EQ(callback.stages.back().code, BINDSTATUS_DOWNLOADINGDATA);
  EXPECT_EQ(ReadFile(target), "earlier");
  EXPECT_EQ(Names(m_out.Path()), std::vector<std::string>{"kept.bin"});
}

TEST_F(UrlDownload, AbortIsHeardWhileThePeerIsSilent) {
  // The server answers only after twenty seconds; the last stage is reported again
  // meanwhile, so the abort answer ends the wait long before that.
  RecordingCallback callback;
  // Stages 1 and 2 are recorded first. The third report, a repeat of CONNECTING while the server
  // is silent, triggers the abort.
  callback.abortWhen = [&callback](const Stage&) { return callback.stages.size() > 2; };
  const std::string target = m_out / "got.bin";
  EXPECT_EQ(URLDownloadToFileA(nullptr, m_server.Url("hang/data.bin").c_str(), target.c_str(), 0,
                               &callback),
            E_ABORT);
  ASSERT_EQ(callback.stages.size(), 3u);
  EXPECT_EQ(callback.stages[2].code, BINDSTATUS_CONNECTING);
  EXPECT_TRUE(Names(m_out.Path()).empty());
}

// A failing OnStartBinding turns into E_ABORT. No stage is reported, no file is made, and every
// reference is released.
TEST_F(UrlDownload, RefusedStartFetchesNothing) {
  RecordingCallback callback;
  callback.startAnswer = E_FAIL;
  const std::string target = m_out / "got.bin";
  EXPECT_EQ(
      URLDownloadToFileA(nullptr, m_server.Url("data.bin").c_str(), target.c_str(), 0, &callback),
      E_ABORT);
  EXPECT_TRUE(callback.stages.empty());
  EXPECT_TRUE(Names(m_out.Path()).empty());
  EXPECT_EQ(callback.refs, 0);
}

// A file URL skips CONNECTING, reports the local path as the resource, and knows the total from
// the beginning.
TEST_F(UrlDownload, ReadsAFileUrl) {
  const std::string target = m_out / "copy.bin";
  const std::string source = m_site / "data.bin";
  RecordingCallback callback;
  ASSERT_EQ(URLDownloadToFileA(nullptr, ("file://" + source).c_str(), target.c_str(), 0, &callback),
            S_OK)
      << URLDownloadErrorText();
  EXPECT_EQ(ReadFile(target), m_data);
  EXPECT_EQ(callback.Codes(), (std::vector<ULONG>{1, 4, 5, 6}));
  EXPECT_EQ(callback.Find(BINDSTATUS_FINDINGRESOURCE)->text, source);
  EXPECT_EQ(callback.Find(BINDSTATUS_BEGINDOWNLOADDATA)->total, m_data.size());
}

// Backslashes are taken as path separators, and a null callback is accepted.
TEST_F(UrlDownload, AcceptsBackslashesInTheTargetPath) {
  std::string target = m_out / "got.bin";
  std::replace(target.begin(), target.end(), '/', '\\');
  ASSERT_EQ(
      URLDownloadToFileA(nullptr, m_server.Url("data.bin").c_str(), target.c_str(), 0, nullptr),
      S_OK)
      << URLDownloadErrorText();
  EXPECT_EQ(ReadFile(m_out / "got.bin"), m_data);
}

// CacheHome points the cache root at a scratch folder. The file lands under vesk/ there, and its
// name ends with the URL's last segment. Code 14, cache file name available, comes between
// connecting and begin.
TEST_F(UrlDownload, CacheModeFillsTheBufferAndAnnouncesTheName) {
  ScratchDir cache;
  CacheHome home(cache.Path());
  char name[MAX_PATH] = "";
  RecordingCallback callback;
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, m_server.Url("data.bin").c_str(), name, MAX_PATH, 0,
                                    &callback),
            S_OK)
      << URLDownloadErrorText();
  const std::string cached = name;
  EXPECT_EQ(cached.rfind(cache.Path() + "/vesk/", 0), 0u) << cached;
  // "-data.bin" is 9 characters long.
  EXPECT_EQ(cached.substr(cached.size() - 9), "-data.bin");
  EXPECT_EQ(ReadFile(cached), m_data);
  EXPECT_EQ(callback.Codes(), (std::vector<ULONG>{1, 2, 14, 4, 5, 6}));
  EXPECT_EQ(callback.Find(BINDSTATUS_CACHEFILENAMEAVAILABLE)->text, cached);

  // The same URL lands in the same file; another URL in another.
  char again[MAX_PATH] = "";
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, m_server.Url("data.bin").c_str(), again, MAX_PATH, 0,
                                    nullptr),
            S_OK);
  EXPECT_EQ(std::string(again), cached);
  ASSERT_EQ(URLDownloadToCacheFileA(nullptr, m_server.Url("empty.bin").c_str(), again, MAX_PATH, 0,
                                    nullptr),
            S_OK);
  EXPECT_NE(std::string(again), cached);
  // Two distinct URLs give two files; repeating the first URL reused its file.
  EXPECT_EQ(Names(cache / "vesk").size(), 2u);
}

// An 8-byte buffer is refused with E_OUTOFMEMORY before any stage, and the buffer stays empty.
TEST_F(UrlDownload, CacheModeRefusesASmallBufferBeforeFetching) {
  ScratchDir cache;
  CacheHome home(cache.Path());
  char name[8] = "";
  RecordingCallback callback;
  EXPECT_EQ(URLDownloadToCacheFileA(nullptr, m_server.Url("data.bin").c_str(), name, sizeof name, 0,
                                    &callback),
            E_OUTOFMEMORY);
  EXPECT_FALSE(URLDownloadErrorText().empty());
  EXPECT_TRUE(callback.stages.empty());
  EXPECT_EQ(name[0], '\0');
}

TEST_F(UrlDownload, RunsOnSeveralThreadsAtOnceWithTheirOwnErrorTexts) {
  constexpr int kThreads = 4;
  std::vector<HRESULT> results(kThreads, E_FAIL);
  std::vector<std::string> texts(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // Each thread writes only its own element of results and texts, and the vectors are sized
    // beforehand, so the writes never meet.
    threads.emplace_back([&, i] {
      // The last thread asks for a missing file; the others must not see its failure.
      const std::string path = i == kThreads - 1 ? "missing.bin" : "data.bin";
      const std::string target = m_out / ("got" + std::to_string(i));
      results[i] =
          URLDownloadToFileA(nullptr, m_server.Url(path).c_str(), target.c_str(), 0, nullptr);
      texts[i] = URLDownloadErrorText();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads - 1; ++i) {
    EXPECT_EQ(results[i], S_OK) << texts[i];
    EXPECT_EQ(texts[i], "");
    EXPECT_EQ(ReadFile(m_out / ("got" + std::to_string(i))), m_data);
  }
  EXPECT_EQ(results[kThreads - 1], INET_E_OBJECT_NOT_FOUND);
  EXPECT_NE(texts[kThreads - 1].find("404"), std::string::npos);
}

}  // namespace
