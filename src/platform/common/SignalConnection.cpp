/*
 * Ties a GObject signal handler to a movable handle and checks handler signatures against
 * GObject's type data. While a handle is connected, its instance_ member is registered as a weak
 * pointer, so GObject nulls it when the object goes and a later disconnect does nothing.
 */
#include "SignalConnection.h"

namespace tvl {

SignalConnection::SignalConnection(gpointer instance, gulong id) : instance_(instance), id_(id) {
  g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
  if (this == &other) return *this;
  disconnect();
  if (other.instance_) {
    // The weak pointer is registered by the member's address, so it cannot simply be copied: the
    // old address is withdrawn before the exchange and the new one registered after it. Otherwise
    // GObject would write to the old handle.
    g_object_remove_weak_pointer(G_OBJECT(other.instance_), &other.instance_);
    instance_ = std::exchange(other.instance_, nullptr);
    id_ = std::exchange(other.id_, 0);
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }
  return *this;
}

void SignalConnection::disconnect() {
  if (!instance_) return;
  g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
  g_signal_handler_disconnect(instance_, id_);
  instance_ = nullptr;
}

// Forgets the connection without disconnecting; the later destructor call then finds no instance.
void SignalConnection::release() {
  if (!instance_) return;
  g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
  instance_ = nullptr;
}

namespace detail {

void checkSignalSignature(gpointer instance, const char* signal, Carries returns,
                          std::initializer_list<Carries> parameters) {
  guint id = 0;
  GQuark detail = 0;
  GType type = G_OBJECT_TYPE(instance);
  // g_error aborts the process, so the code after each check can rely on it having passed.
  if (!g_signal_parse_name(signal, type, &id, &detail, FALSE))
    g_error("connectSignal: %s has no signal \"%s\"", g_type_name(type), signal);
  GSignalQuery query;
  g_signal_query(id, &query);
  if (query.n_params != parameters.size())
    g_error("connectSignal: the handler of %s::%s takes %zu parameters, the signal passes %u",
            g_type_name(type), signal, parameters.size(), query.n_params);
  if (!returns(query.return_type))
    g_error("connectSignal: the handler of %s::%s cannot return %s", g_type_name(type), signal,
            g_type_name(query.return_type));
  guint index = 0;
  for (Carries carries : parameters) {
    // The static-scope flag shares the bits of the type value and must be masked off before the
    // type is compared or named.
    GType expected = query.param_types[index] & ~G_SIGNAL_TYPE_STATIC_SCOPE;
    if (!carries(expected))
      g_error("connectSignal: parameter %u of the handler of %s::%s cannot take %s", index + 1,
              g_type_name(type), signal, g_type_name(expected));
    ++index;
  }
}

}  // namespace detail

}  // namespace tvl
