#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace tvl {

// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a floating one is sunk).
  static GObjectPtr adopt(T* object) {
    GObjectPtr pointer;
    if (object && g_object_is_floating(object)) g_object_ref_sink(object);
    pointer.object_ = object;
    return pointer;
  }
  // Adds a reference of its own.
  static GObjectPtr retain(T* object) {
    GObjectPtr pointer;
    pointer.object_ = object ? static_cast<T*>(g_object_ref(object)) : nullptr;
    return pointer;
  }
  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_) g_object_unref(object_);
  }

  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void reset() { GObjectPtr().swap(*this); }
  void swap(GObjectPtr& other) noexcept { std::swap(object_, other.object_); }

 private:
  T* object_ = nullptr;
};

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GBytesFree {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, GBytesFree>;

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// A handler connected to a signal of an object; disconnected when the handle goes.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      if (other.instance_) {
        g_object_remove_weak_pointer(G_OBJECT(other.instance_), &other.instance_);
        instance_ = std::exchange(other.instance_, nullptr);
        id_ = std::exchange(other.id_, 0);
        g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
      }
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  void disconnect() {
    if (!instance_) return;
    g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
    g_signal_handler_disconnect(instance_, id_);
    instance_ = nullptr;
  }

 private:
  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

namespace detail {
template <typename R, typename... Args>
struct SignalTrampoline {
  using Handler = std::function<R(Args...)>;
  static R call(gpointer, Args... args, gpointer data) {
    return (*static_cast<Handler*>(data))(args...);
  }
  static void destroy(gpointer data, GClosure*) { delete static_cast<Handler*>(data); }
};
}  // namespace detail

// Connects `handler` to `signal` of `instance`. R and Args are the signal's C signature without
// the instance and the user data, so a mismatch shows at the call site.
template <typename R, typename... Args>
[[nodiscard]] SignalConnection connectSignal(gpointer instance, const char* signal,
                                             std::type_identity_t<std::function<R(Args...)>> handler) {
  using Trampoline = detail::SignalTrampoline<R, Args...>;
  auto* data = new typename Trampoline::Handler(std::move(handler));
  gulong id = g_signal_connect_data(instance, signal, G_CALLBACK(&Trampoline::call), data,
                                    &Trampoline::destroy, GConnectFlags(0));
  return SignalConnection(instance, id);
}

}  // namespace tvl
