// SPDX-License-Identifier: Apache-2.0
// Image lists: strip cuts, the handle registry and the process-wide drag image.
#include "platform/window/timagelist.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/window/handleregistry_p.h"
#include "platform/window/txbase.h"

namespace {

// Keeps image lists as names of equal-sized pictures, gives each live list a handle from one
// process-wide registry, and holds one process-wide drag image. Every constructor ends by calling
// Register, so each new list, copies included, gets a handle of its own, which the destructor
// removes. The bitmap and dib constructors go through the private name-and-size constructor, which
// checks the cut and names the cels. The drag image is a value copy under a mutex: BeginDrag fills
// it, DragEnter and DragMove move it through PlaceDragImage, EndDrag clears it, and the drag
// constructor copies it out.
detail::HandleRegistry<HIMAGELIST, TImageList>& Registry() {
  static detail::HandleRegistry<HIMAGELIST, TImageList> registry(0x20000);
  return registry;
}

// The image being dragged, held by value so that the list it came from may go away.
struct DragImage {
  std::string Image;
  TSize Size;
  unsigned Flags = 0;
  TPoint Position;
  TPoint Hotspot;
};

// An empty optional means no drag is in progress; every read or write of drag holds lock.
struct DragState {
  std::mutex lock;
  std::optional<DragImage> drag;
};

DragState& Drag() {
  static DragState state;
  return state;
}

// Only the position changes; the hotspot set by BeginDrag is kept.
bool PlaceDragImage(TPoint position) {
  DragState& d = Drag();
  std::lock_guard guard(d.lock);
  if (!d.drag) return false;
  d.drag->Position = position;
  return true;
}

}  // namespace

TImageList::TImageList(TSize imageSize, unsigned flags, int initCount, int)
    : m_size(imageSize), m_flags(flags) {
  // A negative initCount is clamped to 0 before the unsigned cast; only capacity is reserved, so
  // the list starts empty, and growBy is ignored.
  m_images.reserve(static_cast<std::size_t>(std::max(0, initCount)));
  Register();
}

TImageList::TImageList(const std::string& stripName, TSize stripSize, unsigned flags, int imageCount)
    : m_flags(flags) {
  if (imageCount < 1)
    throw TXOwl("image strip \"" + stripName + "\" cannot be cut into " + std::to_string(imageCount) +
                " images");
  if (stripSize.cx <= 0 || stripSize.cy <= 0)
    throw TXOwl("image strip \"" + stripName + "\" has no pixels (" + std::to_string(stripSize.cx) +
                " x " + std::to_string(stripSize.cy) + ")");
  // Example: a strip 96 wide cut into 6 gives cels 16 wide named "name#0" to "name#5"; 100 wide
  // into 6 throws.
  if (stripSize.cx % imageCount != 0)
    throw TXOwl("image strip \"" + stripName + "\" of width " + std::to_string(stripSize.cx) +
                " does not divide into " + std::to_string(imageCount) + " images of equal width");
  m_size = TSize(stripSize.cx / imageCount, stripSize.cy);
  m_images.reserve(static_cast<std::size_t>(imageCount));
  for (int i = 0; i < imageCount; ++i) m_images.push_back(stripName + "#" + std::to_string(i));
  Register();
}

TImageList::TImageList(const TBitmap& strip, unsigned flags, int imageCount, int)
    : TImageList(strip.GetName(), strip.Size(), flags, imageCount) {}

TImageList::TImageList(const TDib& strip, unsigned flags, int imageCount, int)
    : TImageList(strip.GetName(), strip.Size(), flags, imageCount) {}

TImageList::TImageList(HINSTANCE, TResId resource, int imageWidth, int, TColor, unsigned, unsigned flags)
    : m_size(imageWidth, imageWidth), m_flags(flags) {
  // A single image named by the resource string, or by the resource number in decimal; the size is
  // square, imageWidth on each side, and the height argument is not used.
  m_images.push_back(resource.IsString() ? resource.GetName() : std::to_string(resource.GetInt()));
  Register();
}

TImageList::TImageList(HIMAGELIST handle) {
  // Copied under the registry's lock, so a list being destroyed on another thread is
  // copied whole or not found.
  Registry().Find(handle, [this](const TImageList* live) {
    m_size = live->m_size;
    m_flags = live->m_flags;
    m_images = live->m_images;
  });
  Register();
}

TImageList::TImageList(TPoint& position, TPoint& hotspot) {
  {
    DragState& d = Drag();
    std::lock_guard guard(d.lock);
    // With no drag the list stays empty and position and hotspot keep the caller's values.
    if (d.drag) {
      m_size = d.drag->Size;
      m_flags = d.drag->Flags;
      m_images.push_back(d.drag->Image);
      position = d.drag->Position;
      hotspot = d.drag->Hotspot;
    }
  }
  Register();
}

TImageList::TImageList(const TImageList& other)
    : m_size(other.m_size), m_flags(other.m_flags), m_images(other.m_images) {
  Register();
}

// Only the contents are copied; this list keeps its own handle, so both lists stay registered
// under different handles.
TImageList& TImageList::operator=(const TImageList& other) {
  if (this != &other) {
    m_size = other.m_size;
    m_flags = other.m_flags;
    m_images = other.m_images;
  }
  return *this;
}

TImageList::~TImageList() { Registry().Remove(m_handle); }

void TImageList::Register() { m_handle = Registry().Add(this); }

int TImageList::Add(const TIcon& icon) {
  m_images.push_back(icon.GetName());
  return static_cast<int>(m_images.size()) - 1;
}

const std::string& TImageList::GetImageName(int index) const {
  static const std::string none;
  // An index out of range answers a shared empty name rather than throwing.
  return (index < 0 || index >= GetImageCount()) ? none : m_images[static_cast<std::size_t>(index)];
}

bool TImageList::BeginDrag(int index, TPoint hotspot) {
  if (index < 0 || index >= GetImageCount()) return false;
  DragState& d = Drag();
  std::lock_guard guard(d.lock);
  // Replaces any earlier drag; Position stays at 0,0 until DragEnter or DragMove places it.
  d.drag = DragImage{m_images[static_cast<std::size_t>(index)], m_size, m_flags, TPoint(), hotspot};
  return true;
}

bool TImageList::DragEnter(TPoint position) { return PlaceDragImage(position); }

bool TImageList::DragMove(TPoint position) { return PlaceDragImage(position); }

void TImageList::EndDrag() {
  DragState& d = Drag();
  std::lock_guard guard(d.lock);
  d.drag.reset();
}
