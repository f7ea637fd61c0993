// SPDX-License-Identifier: Apache-2.0
// The root exception: texts from the catalogue or given, ids, copies and throws.
#include "quenor/base/veskexception.h"

#include <gtest/gtest.h>

#include <memory>

#include "quenor/base/veskmodule.h"
#include "quenor/base/veskobject.h"

// The numeric constructor takes its text from the catalogue and keeps the id, even for an id with
// no entry of its own. The string constructor keeps the text with code 0. what() gives the same
// text as why().
TEST(VeskException, CarriesCatalogueTextAndId) {
  const VeskException fromId(21000u);
  EXPECT_EQ(fromId.why(), "Keyboard Setup error");
  EXPECT_STREQ(fromId.what(), "Keyboard Setup error");
  EXPECT_EQ(fromId.GetErrorCode(), 21000u);

  const VeskException missing(1u);
  EXPECT_EQ(missing.why(), "Rsc Not Loaded");
  EXPECT_EQ(missing.GetErrorCode(), 1u);

  const VeskException fromText(std::string("plain text"));
  EXPECT_EQ(fromText.why(), "plain text");
  EXPECT_EQ(fromText.GetErrorCode(), 0u);
}

TEST(VeskException, ClonesAndThrowsItsOwnType) {
  const VeskException original(21000u);
  // Clone returns a new heap object that the caller owns.
  std::unique_ptr<VeskException> copy(original.Clone());
  EXPECT_EQ(copy->why(), original.why());
  EXPECT_EQ(copy->GetErrorCode(), 21000u);
  EXPECT_STREQ(copy->GetClassNameA(), "VeskException");
  try {
    TXOwl& base = *copy;
    // Throw called through the TXOwl base still throws the dynamic type, so the VeskException
    // handler catches it with its code intact.
    base.Throw();
    FAIL() << "Throw returned";
  } catch (const VeskException& e) {
    EXPECT_EQ(e.GetErrorCode(), 21000u);
  }
}

TEST(VeskObject, AnswersItsClassName) {
  const VeskObject object;
  EXPECT_STREQ(object.GetClassNameA(), "VeskObject");
  EXPECT_NE(GetZantLibModule(), nullptr);
}
