#pragma once

#include <glib-object.h>

#include <utility>

namespace tvl {

// How a reference-counted GLib type takes and drops a reference. The primary template serves
// GObject and every type derived from it; other types specialise it (see GRefFunctions).
template <typename T>
struct GRefTraits {
  static void ref(T* object) { g_object_ref(object); }
  static void unref(T* object) { g_object_unref(object); }
  // A floating reference belongs to no one until it is sunk.
  static void sink(T* object) {
    if (g_object_is_floating(object)) g_object_ref_sink(object);
  }
};

// The traits of a type with a ref and an unref function and no floating references.
template <typename T, auto Ref, auto Unref>
struct GRefFunctions {
  static void ref(T* value) { Ref(value); }
  static void unref(T* value) { Unref(value); }
  static void sink(T*) {}
};

template <>
struct GRefTraits<GBytes> : GRefFunctions<GBytes, g_bytes_ref, g_bytes_unref> {};
template <>
struct GRefTraits<GDateTime> : GRefFunctions<GDateTime, g_date_time_ref, g_date_time_unref> {};
template <>
struct GRefTraits<GHmac> : GRefFunctions<GHmac, g_hmac_ref, g_hmac_unref> {};
template <>
struct GRefTraits<GKeyFile> : GRefFunctions<GKeyFile, g_key_file_ref, g_key_file_unref> {};
template <>
struct GRefTraits<GMainContext>
    : GRefFunctions<GMainContext, g_main_context_ref, g_main_context_unref> {};
template <>
struct GRefTraits<GSource> : GRefFunctions<GSource, g_source_ref, g_source_unref> {};
template <>
struct GRefTraits<GUri> : GRefFunctions<GUri, g_uri_ref, g_uri_unref> {};
template <>
struct GRefTraits<GVariant> : GRefFunctions<GVariant, g_variant_ref, g_variant_unref> {
  static void sink(GVariant* variant) {
    if (g_variant_is_floating(variant)) g_variant_ref_sink(variant);
  }
};

// Owns one reference to a GObject or another reference-counted GLib value.
template <typename T>
class GRef {
  using Traits = GRefTraits<T>;

 public:
  GRef() = default;
  // Takes over a reference the caller owns; a floating one is sunk.
  static GRef adopt(T* value) {
    GRef handle;
    if (value) Traits::sink(value);
    handle.value_ = value;
    return handle;
  }
  // Adds a reference of its own.
  static GRef retain(T* value) {
    GRef handle;
    if (value) Traits::ref(value);
    handle.value_ = value;
    return handle;
  }
  GRef(const GRef& other) : value_(other.value_) {
    if (value_) Traits::ref(value_);
  }
  GRef(GRef&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  GRef& operator=(GRef other) noexcept {
    swap(other);
    return *this;
  }
  ~GRef() {
    if (value_) Traits::unref(value_);
  }

  T* get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  void reset() { GRef().swap(*this); }
  void swap(GRef& other) noexcept { std::swap(value_, other.value_); }

 private:
  T* value_ = nullptr;
};

}  // namespace tvl
