/*
 * Looks up, over the session bus, whether a process already owns an application id and which
 * folder it runs, and passes URLs to it. A lookup asks the bus daemon for the name's owner, then
 * the owner for the state of its folder action. Handing over registers a second GApplication under
 * the same id, which becomes a remote that forwards to the owner. The calls block the calling
 * thread.
 */
#include "app/RunningInstance.h"

#include <gio/gio.h>

#include <cstdio>

#include "LinuxHandles.h"

namespace tvl {

namespace {

// Bounds each call made through call(), so an instance that hangs delays a lookup but cannot stop
// it.
constexpr int kCallTimeoutMs = 2000;

// The object path under which an application exports its actions.
std::string objectPathOf(const std::string& applicationId) {
  // GApplication derives its object path in the same way, so the two must agree:
  // "org.example.my-app" gives "/org/example/my_app".
  std::string path = "/" + applicationId;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

using Variant = GRef<GVariant>;

// Takes over the floating `parameters`. An error, a timeout or a reply of another type than
// `replyType` all come back as null, and NO_AUTO_START keeps the question from starting the
// application it asks about.
Variant call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
             const char* method, GVariant* parameters, const char* replyType) {
  return Variant::adopt(g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                                    G_VARIANT_TYPE(replyType),
                                                    G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                    kCallTimeoutMs, nullptr, nullptr));
}

std::optional<std::string> folderOf(GDBusConnection* bus, const std::string& applicationId) {
  std::string path = objectPathOf(applicationId);
  auto reply = call(bus, applicationId.c_str(), path.c_str(), "org.gtk.Actions", "Describe",
                    g_variant_new("(s)", RunningInstance::kFolderAction), "((bgav))");
  if (!reply) return std::nullopt;
  // The reply wraps one (bgav) tuple: enabled, parameter type, state. The state array is empty for
  // an action without state, so exactly one element is required, and that element is a variant to
  // unbox before its type can be tested.
  auto description = Variant::adopt(g_variant_get_child_value(reply.get(), 0));
  auto states = Variant::adopt(g_variant_get_child_value(description.get(), 2));
  if (g_variant_n_children(states.get()) != 1) return std::nullopt;
  auto boxed = Variant::adopt(g_variant_get_child_value(states.get(), 0));
  auto state = Variant::adopt(g_variant_get_variant(boxed.get()));
  if (!g_variant_is_of_type(state.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
  return std::string(g_variant_get_string(state.get(), nullptr));
}

}  // namespace

std::optional<RunningInstance> RunningInstance::find(const std::string& applicationId) {
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return std::nullopt;
  auto reply = call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                    "org.freedesktop.DBus", "NameHasOwner",
                    g_variant_new("(s)", applicationId.c_str()), "(b)");
  if (!reply) return std::nullopt;
  gboolean owned = FALSE;
  g_variant_get(reply.get(), "(b)", &owned);
  if (!owned) return std::nullopt;
  // An owner that does not tell its folder still counts as running; only folder() is then empty.
  return RunningInstance(applicationId, folderOf(bus.get(), applicationId));
}

// A plain GApplication carries the URLs: it has no windows to tear down when it ends.
bool RunningInstance::handOver(const std::vector<std::string>& urls) const {
  auto app = GRef<GApplication>::adopt(
      g_application_new(applicationId_.c_str(), G_APPLICATION_HANDLES_OPEN));
  // Registration can also succeed as the primary instance, when the other one ended after find().
  // There is nobody to hand over to then, hence false.
  if (!g_application_register(app.get(), nullptr, nullptr) || !g_application_get_is_remote(app.get()))
    return false;
  if (urls.empty()) {
    g_application_activate(app.get());
  } else {
    // `files` holds bare pointers for the C call, while `owned` keeps the references alive until
    // it returns.
    std::vector<GRef<GFile>> owned;
    std::vector<GFile*> files;
    for (const auto& url : urls) {
      owned.push_back(GRef<GFile>::adopt(g_file_new_for_uri(url.c_str())));
      files.push_back(owned.back().get());
    }
    g_application_open(app.get(), files.data(), gint(files.size()), "");
  }
  // The request is only queued on the connection, and the process may exit soon after, so it is
  // flushed out first.
  if (auto* bus = g_application_get_dbus_connection(app.get())) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  std::fprintf(stderr, "tavolin: handed over to the running instance of %s\n", applicationId_.c_str());
  return true;
}

}  // namespace tvl
