// SPDX-License-Identifier: Apache-2.0
// Image lists: pictures of one size by name, their process-wide handles and the drag image.
#pragma once

#include <string>
#include <vector>

#include "platform/export.h"
#include "platform/winapi/winapi.h"
#include "platform/window/geometry.h"
#include "platform/window/tbitmap.h"
#include "platform/window/tcolor.h"
#include "platform/window/tdc.h"
#include "platform/window/tresid.h"

// A list of pictures of one size, by image name (the presenter loads the picture).
// Every list has a handle from construction to destruction; handles are numbers from
// a process-wide registry, never addresses, so a stale handle finds nothing.
class VESK_PLATFORM_EXPORT TImageList {
 public:
  TImageList(TSize imageSize, unsigned flags, int initCount, int growBy);
  // Images cut from a strip: imageCount cels of equal width, each (strip width /
  // imageCount) x strip height, named "<strip name>#<cel index>" from 0 at the left.
  // Throws TXOwl when imageCount is below 1, the strip has no pixels, or its width is
  // not a multiple of imageCount: a wrong cut would show parts of two pictures.
  TImageList(const TBitmap& strip, unsigned flags, int imageCount, int growBy);
  TImageList(const TDib& strip, unsigned flags, int imageCount, int growBy);
  // Images cut from one strip resource of imageWidth-wide cels.
  TImageList(HINSTANCE instance, TResId resource, int imageWidth, int growBy, TColor mask,
             unsigned type = 0, unsigned flags = 0);
  // A copy of the live list with that handle; an unknown, stale or null handle gives an
  // empty list of image size 0 x 0 and flags 0. The new list has a handle of its own.
  explicit TImageList(HIMAGELIST handle);
  // The list of the drag image in progress (one image of the dragged list's size and
  // flags); fills position (the last point given to DragEnter or DragMove, 0,0 before
  // either) and hotspot (the image's offset from that point). With no drag in progress:
  // an empty list of image size 0 x 0, and both points left as they were.
  TImageList(TPoint& position, TPoint& hotspot);
  // Copies get handles of their own.
  TImageList(const TImageList& other);
  TImageList& operator=(const TImageList& other);
  virtual ~TImageList();

  HIMAGELIST GetHandle() const { return m_handle; }

  // Adds an image by name; answers its index.
  int Add(const TIcon& icon);
  int GetImageCount() const { return static_cast<int>(m_images.size()); }
  const std::string& GetImageName(int index) const;
  TSize GetImageSize() const { return m_size; }
  unsigned GetFlags() const { return m_flags; }

  // Dragging, one image at a time for the whole process. BeginDrag starts dragging
  // image index of this list (a copy: the list may go away during the drag) with the
  // hotspot as the image's offset from the pointer, ending any earlier drag; false for
  // an index out of range. DragEnter and DragMove place the image at a point (there is
  // no window lock in this model, so entering is placing); both answer false with no
  // drag in progress. EndDrag drops the drag image; harmless without one.
  bool BeginDrag(int index, TPoint hotspot);
  static bool DragEnter(TPoint position);
  static bool DragMove(TPoint position);
  static void EndDrag();

 private:
  TImageList(const std::string& stripName, TSize stripSize, unsigned flags, int imageCount);
  void Register();

  HIMAGELIST m_handle = nullptr;
  TSize m_size;
  unsigned m_flags = 0;
  std::vector<std::string> m_images;
};
