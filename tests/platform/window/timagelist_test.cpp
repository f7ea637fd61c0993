// SPDX-License-Identifier: Apache-2.0
// Image lists: strip cuts, handles (live, copied, stale) and the drag image round trip.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/window/timagelist.h"
#include "platform/window/txbase.h"

namespace {

// A picture size and image count, with the cel size the list should cut.
struct StripCut {
  int width, height, count;
  TSize cel;  // 0 x 0: refused
};

// For example, 64 by 16 cut into 4 gives 16 by 16 cels, while 50 wide does not split into 3 equal
// widths and is refused, as are zero or negative counts, zero sizes and 3 pixels split into 4.
const StripCut kCuts[] = {
    {16, 14, 1, {16, 14}},  {64, 16, 4, {16, 16}}, {45, 15, 3, {15, 15}},
    {50, 16, 3, {0, 0}},    {64, 16, 0, {0, 0}},   {64, 16, -2, {0, 0}},
    {0, 16, 1, {0, 0}},     {64, 0, 4, {0, 0}},    {3, 8, 4, {0, 0}},
};

// Both picture kinds cut the same way.
template <class Picture>
void CheckCuts() {
  for (const StripCut& c : kCuts) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " / " + std::to_string(c.count));
    // The picture is made from a name and a size only, which is all that the cut depends on.
    const Picture strip("tools.bmp", TSize(c.width, c.height));
    if (c.cel == TSize()) {
      try {
        // A refused cut throws TXOwl, and its message must name the picture in quotes.
        TImageList list(strip, 7u, c.count, 2);
        ADD_FAILURE() << "cut accepted";
      } catch (const TXOwl& e) {
        EXPECT_NE(std::string(e.what()).find("\"tools.bmp\""), std::string::npos) << e.what();
      }
      continue;
    }
    TImageList list(strip, 7u, c.count, 2);
    EXPECT_EQ(list.GetImageSize(), c.cel);
    EXPECT_EQ(list.GetFlags(), 7u);
    ASSERT_EQ(list.GetImageCount(), c.count);
    // Each cel is named after the picture with its index after '#'.
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(list.GetImageName(i), "tools.bmp#" + std::to_string(i));
  }
}

}  // namespace

TEST(TImageList, CutsStripsIntoCelsOfEqualWidth) {
  CheckCuts<TBitmap>();
  CheckCuts<TDib>();
  // A TDib also reports the color count it was made with.
  EXPECT_EQ(TDib("p.dib", TSize(8, 8), 16).NumColors(), 16);
}

TEST(TImageList, HandleFindsTheLiveListOnly) {
  auto list = std::make_unique<TImageList>(TSize(16, 14), 3u, 15, 5);
  list->Add(TIcon("22467"));
  list->Add(TIcon("22468"));
  const HIMAGELIST handle = list->GetHandle();
  ASSERT_NE(handle, nullptr);

  // A copy gets a handle of its own, and assigning to it keeps that handle rather than taking the
  // source's.
  TImageList copy(*list);
  EXPECT_NE(copy.GetHandle(), handle) << "a copy has a handle of its own";
  copy = *list;
  EXPECT_NE(copy.GetHandle(), handle) << "assignment keeps the target's handle";

  // A list made from a live handle holds the same size, flags and images, but under a fresh
  // handle.
  TImageList found(handle);
  EXPECT_NE(found.GetHandle(), handle);
  EXPECT_EQ(found.GetImageSize(), TSize(16, 14));
  EXPECT_EQ(found.GetFlags(), 3u);
  ASSERT_EQ(found.GetImageCount(), 2);
  EXPECT_EQ(found.GetImageName(1), "22468");

  list.reset();
  // Once the list is destroyed, neither its old handle nor the null handle finds anything: the
  // result is empty yet still has a handle.
  for (HIMAGELIST unknown : {handle, HIMAGELIST{}}) {
    TImageList stale(unknown);
    EXPECT_EQ(stale.GetImageCount(), 0);
    EXPECT_EQ(stale.GetImageSize(), TSize());
    EXPECT_NE(stale.GetHandle(), nullptr);
  }
  EXPECT_EQ(TImageList(copy.GetHandle()).GetImageCount(), 2) << "the copy lives on";
}

TEST(TImageList, DragImageRoundTrip) {
  // Drag state is static, so any drag left over from an earlier test is ended first.
  TImageList::EndDrag();
  TPoint position(-1, -1), hotspot(-2, -2);
  // With no drag in progress, the drag constructor gives an empty list and leaves both points as
  // they were.
  EXPECT_EQ(TImageList(position, hotspot).GetImageCount(), 0);
  EXPECT_EQ(position, TPoint(-1, -1)) << "no drag: points untouched";
  EXPECT_EQ(hotspot, TPoint(-2, -2));
  EXPECT_FALSE(TImageList::DragMove(TPoint(1, 1)));

  auto list = std::make_unique<TImageList>(TBitmap("certs.bmp", TSize(48, 14)), 1u, 3, 1);
  // Index 3 is past the three cels and is refused, and DragEnter fails while no drag has begun.
  EXPECT_FALSE(list->BeginDrag(3, TPoint(4, 5)));
  EXPECT_FALSE(TImageList::DragEnter(TPoint(1, 1)));
  ASSERT_TRUE(list->BeginDrag(2, TPoint(4, 5)));
  list.reset();  // the drag image outlives the list it came from

  TImageList::DragEnter(TPoint(10, 20));
  EXPECT_TRUE(TImageList::DragMove(TPoint(30, 40)));
  // The dragged list holds cel 2 at 48 / 3 = 16 pixels wide; position is the last move and hotspot
  // is the one given to BeginDrag.
  TImageList dragged(position, hotspot);
  ASSERT_EQ(dragged.GetImageCount(), 1);
  EXPECT_EQ(dragged.GetImageName(0), "certs.bmp#2");
  EXPECT_EQ(dragged.GetImageSize(), TSize(16, 14));
  EXPECT_EQ(position, TPoint(30, 40));
  EXPECT_EQ(hotspot, TPoint(4, 5));

  TImageList::EndDrag();
  // After EndDrag the state is back to no drag, and the points are again left untouched.
  EXPECT_FALSE(TImageList::DragMove(TPoint(1, 1)));
  position = TPoint(-1, -1);
  EXPECT_EQ(TImageList(position, hotspot).GetImageCount(), 0);
  EXPECT_EQ(position, TPoint(-1, -1));
}
