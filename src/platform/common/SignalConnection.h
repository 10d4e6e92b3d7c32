#pragma once

#include <glib-object.h>

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace tvl {

// A handler connected to a signal of an object; disconnected when the handle goes.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, gulong id);
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept;
  ~SignalConnection() { disconnect(); }

  void disconnect();
  // The handler stays connected for as long as the object lives.
  void release();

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

// Whether a value of the C++ type T carries a signal's value of type `type`, as the C calling
// convention passes it.
template <typename T>
bool carries(GType type) {
  GType fundamental = G_TYPE_FUNDAMENTAL(type & ~G_SIGNAL_TYPE_STATIC_SCOPE);
  auto oneOf = [fundamental](std::initializer_list<GType> types) {
    for (GType candidate : types)
      if (fundamental == candidate) return true;
    return false;
  };
  if constexpr (std::is_void_v<T>) {
    return fundamental == G_TYPE_NONE;
  } else if constexpr (std::is_enum_v<T>) {
    return oneOf({G_TYPE_ENUM, G_TYPE_FLAGS});
  } else if constexpr (std::is_same_v<T, gint>) {  // gboolean too
    return oneOf({G_TYPE_INT, G_TYPE_BOOLEAN, G_TYPE_ENUM, G_TYPE_FLAGS});
  } else if constexpr (std::is_same_v<T, guint>) {
    return oneOf({G_TYPE_UINT, G_TYPE_FLAGS});
  } else if constexpr (std::is_same_v<T, gint64>) {
    return oneOf({G_TYPE_INT64, G_TYPE_LONG});
  } else if constexpr (std::is_same_v<T, guint64>) {
    return oneOf({G_TYPE_UINT64, G_TYPE_ULONG});
  } else if constexpr (std::is_same_v<T, gdouble>) {
    return fundamental == G_TYPE_DOUBLE;
  } else if constexpr (std::is_same_v<T, gfloat>) {
    return fundamental == G_TYPE_FLOAT;
  } else if constexpr (std::is_same_v<std::remove_cv_t<T>, char*> ||
                       std::is_same_v<T, const char*>) {
    return oneOf({G_TYPE_STRING, G_TYPE_POINTER});
  } else if constexpr (std::is_same_v<T, GParamSpec*>) {
    return fundamental == G_TYPE_PARAM;
  } else if constexpr (std::is_pointer_v<T>) {
    return oneOf({G_TYPE_OBJECT, G_TYPE_INTERFACE, G_TYPE_BOXED, G_TYPE_POINTER, G_TYPE_VARIANT,
                  G_TYPE_PARAM});
  } else {
    static_assert(sizeof(T) == 0, "a type that no signal passes");
  }
}

using Carries = bool (*)(GType);
// Aborts when the signal does not exist on the instance or its signature differs.
void checkSignalSignature(gpointer instance, const char* signal, Carries returns,
                          std::initializer_list<Carries> parameters);

}  // namespace detail

// Connects `handler` to `signal` of `instance`. R and Args are the signal's C signature without
// the instance and the user data; debug builds check them against the signal's own.
template <typename R, typename... Args>
[[nodiscard]] SignalConnection connectSignal(gpointer instance, const char* signal,
                                             std::type_identity_t<std::function<R(Args...)>> handler) {
#ifndef NDEBUG
  detail::checkSignalSignature(instance, signal, &detail::carries<R>, {&detail::carries<Args>...});
#endif
  using Trampoline = detail::SignalTrampoline<R, Args...>;
  auto* data = new typename Trampoline::Handler(std::move(handler));
  gulong id = g_signal_connect_data(instance, signal, G_CALLBACK(&Trampoline::call), data,
                                    &Trampoline::destroy, GConnectFlags(0));
  return SignalConnection(instance, id);
}

}  // namespace tvl
