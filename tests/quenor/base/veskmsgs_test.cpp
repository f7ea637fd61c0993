// SPDX-License-Identifier: Apache-2.0
// Catalogue texts in message boxes: lookups, fallbacks, cuts and box types.
#include "quenor/base/veskmsgs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/window/twindow.h"
#include "quenor/base/veskmodule.h"
#include "tests/support/headlessapp.h"

namespace {

// Texts longer than the box buffers, under ids no library uses.
const std::string kLongCaption(80, 'c');
const std::string kLongText(200, 't');
// The entries point into the two strings above. Those are defined earlier in this file, so they
// are built before kEntries, and they live as long as the table does.
const TStringEntry kEntries[] = {{60010, "Title"}, {60011, kLongCaption.c_str()},
                                 {60012, kLongText.c_str()}, {60013, "Body"}};
// The count 4 must match the number of entries in kEntries.
const TStringTable kTable = {kEntries, 4};

class VeskMsgsTest : public ::testing::Test {
 protected:
  vesktest::HeadlessApp t;
  // Holds kTable; the lookups of ids 60010 to 60013 in these tests find their texts through it.
  TModule extra{"extra", nullptr, &kTable};
  TWindow owner{nullptr, "owner"};
  // Members are built in order of declaration, so owner already exists when msgs gets its address.
  VeskMsgs msgs{&owner};

  HeadlessPresenter::BoxRecord OnlyBox() {
    const auto boxes = t.Presenter().Boxes();
    EXPECT_EQ(boxes.size(), 1u);
    // EXPECT rather than ASSERT lets the test go on. With no box recorded, it answers an empty
    // record, so callers never index an empty list.
    return boxes.empty() ? HeadlessPresenter::BoxRecord{} : boxes.back();
  }
};

}  // namespace

TEST_F(VeskMsgsTest, LoadStringFindsQuenorTextsAndFallsBackWhenMissing) {
  char buffer[128];
  // 20 is the length of "Keyboard Setup error" without its terminator.
  EXPECT_EQ(msgs.LoadStringA(21000, buffer, sizeof buffer), 20);
  EXPECT_STREQ(buffer, "Keyboard Setup error");
  // A missing id answers 0 but still fills the buffer with the fallback text.
  EXPECT_EQ(msgs.LoadStringA(1, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "Rsc Not Loaded");
}

TEST_F(VeskMsgsTest, FallbackInASmallBufferIsCutAndStillTerminated) {
  char buffer[12];
  std::memset(buffer, 'x', sizeof buffer);
  // With size 10, the fallback keeps 9 characters and the terminator. buffer[10] and buffer[11]
  // keep the 'x' they were filled with.
  EXPECT_EQ(msgs.LoadStringA(1, buffer, 10), 0);
  EXPECT_STREQ(buffer, "Rsc Not L");
  EXPECT_EQ(buffer[10], 'x') << "nothing is written past the given size";
}

TEST_F(VeskMsgsTest, BoxTypesFollowTheQuestionAndModality) {
  struct Case {
    const char* name;
    int (*show)(VeskMsgs&, TWindow&, bool);
    bool question;
    UINT type;
  };
  const auto message = [](VeskMsgs& m, TWindow&, bool q) { return m.Message(60013, 60010, q); };
  const auto str = [](VeskMsgs& m, TWindow&, bool q) { return m.StrMessage("p", 60013, 60010, q); };
  const auto modal = [](VeskMsgs& m, TWindow& w, bool q) {
    return m.StrMessageModal(&w, "p", 60013, 60010, q);
  };
  // A question box and a plain box have different types. The modal variant differs from the other
  // two only by the added 0x2000 bit.
  const Case cases[] = {
      {"Message", message, true, 0x21},     {"Message", message, false, 0x30},
      {"StrMessage", str, true, 0x21},      {"StrMessage", str, false, 0x30},
      {"StrMessageModal", modal, true, 0x2021}, {"StrMessageModal", modal, false, 0x2030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.question ? " question" : ""));
    t.Presenter().ClearRecords();
    // An answer is queued only for questions. The plain boxes still return IDOK without one.
    if (c.question) t.Presenter().AnswerBox(IDOK);
    EXPECT_EQ(c.show(msgs, owner, c.question), IDOK);
    const auto box = OnlyBox();
    EXPECT_EQ(box.Type, c.type);
    EXPECT_EQ(box.Caption, "Title");
    // All three variants put the box under owner: the first two because msgs was made with it, the
    // modal one because it is the window passed in.
    EXPECT_EQ(box.Parent, owner.GetHandle());
  }
}

TEST_F(VeskMsgsTest, QuestionAnswersTheButtonThatClosedIt) {
  t.Presenter().AnswerBox(IDCANCEL);
  // The queued IDCANCEL is what Message returns, not a fixed IDOK.
  EXPECT_EQ(msgs.Message(60013, 60010, true), IDCANCEL);
}

TEST_F(VeskMsgsTest, CaptionIsCutTo63AndTextTo127) {
  msgs.Message(60012, 60011, false);
  const auto box = OnlyBox();
  // The caption keeps 63 of its 80 characters and the text keeps 127 of its 200.
  EXPECT_EQ(box.Caption, kLongCaption.substr(0, 63));
  EXPECT_EQ(box.Text, kLongText.substr(0, 127));
}

TEST_F(VeskMsgsTest, StrMessageComposesPrefixLineFeedAndText) {
  msgs.StrMessage("Prefix", 0, 60010, false);
  // Text id 0 loads nothing, but the prefix and its line feed are still there.
  EXPECT_EQ(OnlyBox().Text, "Prefix\n") << "text id 0 loads nothing";
  t.Presenter().ClearRecords();
  msgs.StrMessage("Prefix", 60013, 60010, false);
  EXPECT_EQ(OnlyBox().Text, "Prefix\nBody");
  t.Presenter().ClearRecords();
  // A null prefix adds nothing before the line feed, and id 1 falls back to "Rsc Not Loaded" for
  // both the text and the caption.
  msgs.StrMessage(nullptr, 1, 1, false);
  EXPECT_EQ(OnlyBox().Text, "\nRsc Not Loaded");
  EXPECT_EQ(OnlyBox().Caption, "Rsc Not Loaded");
}

TEST_F(VeskMsgsTest, StrMessageModalCutsTheComposedTextTo255) {
  const std::string prefix(300, 'p');
  TWindow other(nullptr, "other");
  msgs.StrMessageModal(&other, prefix.c_str(), 60013, 60010, false);
  const auto box = OnlyBox();
  // The prefix alone is longer than 255, so the line feed and "Body" are cut away entirely.
  EXPECT_EQ(box.Text, prefix.substr(0, 255));
  EXPECT_EQ(box.Parent, other.GetHandle()) << "the box belongs to the given window";
}

TEST(VeskMsgsWithoutOwner, UsesTheCurrentApplication) {
  vesktest::HeadlessApp t;
  // With no owner, the box gets a null parent.
  VeskMsgs msgs(nullptr);
  msgs.Message(21000, 21000, false);
  ASSERT_EQ(t.Presenter().Boxes().size(), 1u);
  EXPECT_EQ(t.Presenter().Boxes()[0].Parent, nullptr);
  EXPECT_STREQ(msgs.GetClassNameA(), "VeskMsgs");
}
