// SPDX-License-Identifier: Apache-2.0
// Pictures known by name and pixel size: a device-dependent bitmap and a DIB.
#pragma once

#include <string>
#include <utility>

#include "platform/export.h"
#include "platform/window/geometry.h"

// A bitmap by name (from a library's image resources or a file) with its size in
// pixels; the presenter loads the pixels when it draws.
class VESK_PLATFORM_EXPORT TBitmap {
 public:
  TBitmap(std::string name, TSize size) : m_name(std::move(name)), m_size(size) {}
  const std::string& GetName() const { return m_name; }
  TSize Size() const { return m_size; }
  int Width() const { return m_size.cx; }
  int Height() const { return m_size.cy; }

 private:
  std::string m_name;
  TSize m_size;
};

// A device-independent bitmap by name with its size in pixels and, for a palette
// picture, the number of colours of its palette (0: a true-colour picture or unknown).
class VESK_PLATFORM_EXPORT TDib {
 public:
  TDib(std::string name, TSize size, int numColors = 0)
      : m_name(std::move(name)), m_size(size), m_numColors(numColors < 0 ? 0 : numColors) {}
  const std::string& GetName() const { return m_name; }
  TSize Size() const { return m_size; }
  int Width() const { return m_size.cx; }
  int Height() const { return m_size.cy; }
  int NumColors() const { return m_numColors; }

 private:
  std::string m_name;
  TSize m_size;
  int m_numColors;
};
