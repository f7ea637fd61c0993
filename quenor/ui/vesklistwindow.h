// SPDX-License-Identifier: Apache-2.0
// The list window, its columns and image lists, as the libraries' own classes.
#pragma once

#include "platform/window/tlistwindow.h"
#include "quenor/base/veskobject.h"
#include "quenor/export.h"

// Adds only the class name to the platform list window; all list behaviour is the platform's.
class QUENOR_EXPORT VeskListWindow : public TListWindow, public VeskObject {
 public:
  // Makes a new list control at the given position and size with the control id.
  VeskListWindow(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TListWindow(parent, id, x, y, w, h, module) {}
  // Binds to a list control that a dialog resource already defines, by its id.
  VeskListWindow(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TListWindow(parent, resourceId, module) {}
  const char* GetClassNameA() const override { return "VeskListWindow"; }
};

// A list column with the class name added; each constructor forwards to the platform's matching
// one.
class QUENOR_EXPORT VeskListWindColumn : public TListWindColumn, public VeskObject {
 public:
  VeskListWindColumn() = default;
  // Built from a full column description as the system defines it.
  explicit VeskListWindColumn(const LVCOLUMNA& column) : TListWindColumn(column) {}
  // Built from a header text, a pixel width, a text alignment and a sub-item index.
  VeskListWindColumn(char* text, int width, TFormat how = Left, int subItem = 0)
      : TListWindColumn(text, width, how, subItem) {}
  const char* GetClassNameA() const override { return "VeskListWindColumn"; }
};

// The platform image list with the class name added; all of its constructors forward their
// arguments unchanged.
class QUENOR_EXPORT VeskImageList : public TImageList, public VeskObject {
 public:
  // An empty list of images of imageSize, with room for initCount and growth by growBy.
  VeskImageList(TSize imageSize, unsigned flags, int initCount, int growBy)
      : TImageList(imageSize, flags, initCount, growBy) {}
  // Made from one bitmap strip of imageCount images.
  VeskImageList(const TBitmap& strip, unsigned flags, int imageCount, int growBy)
      : TImageList(strip, flags, imageCount, growBy) {}
  VeskImageList(const TDib& strip, unsigned flags, int imageCount, int growBy)
      : TImageList(strip, flags, imageCount, growBy) {}
  // Made from an image resource of the given module instance.
  VeskImageList(HINSTANCE instance, TResId resource, int imageWidth, int growBy, TColor mask,
                unsigned type = 0, unsigned flags = 0)
      : TImageList(instance, std::move(resource), imageWidth, growBy, mask, type, flags) {}
  explicit VeskImageList(HIMAGELIST handle) : TImageList(handle) {}
  // Copy from any platform image list, not only a VeskImageList.
  VeskImageList(const TImageList& other) : TImageList(other) {}  // NOLINT: the platform's copy
  VeskImageList(TPoint& position, TPoint& hotspot) : TImageList(position, hotspot) {}
  const char* GetClassNameA() const override { return "VeskImageList"; }
};
