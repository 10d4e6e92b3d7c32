#pragma once

#include <glib.h>

#include <memory>
#include <string>

namespace tvl {

// The sole owner of a C value that is freed, not reference-counted: an error, a string GLib
// allocated, a string list.
template <auto Free>
struct GFreeFunction {
  template <typename T>
  void operator()(T* value) const {
    Free(value);
  }
};
template <typename T, auto Free>
using GOwned = std::unique_ptr<T, GFreeFunction<Free>>;

using GErrorPtr = GOwned<GError, g_error_free>;
using GCharPtr = GOwned<char, g_free>;
using GStrvPtr = GOwned<char*, g_strfreev>;

// The text of a string that GLib allocated, which is then freed; empty for none.
inline std::string takeText(char* text) {
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

}  // namespace tvl
