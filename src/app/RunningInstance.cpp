#include "app/RunningInstance.h"

#include <gio/gio.h>

#include <cstdio>

#include "platform/linux/GObjectPtr.h"

namespace tvl {

namespace {

constexpr int kCallTimeoutMs = 2000;

// The object path under which an application exports its actions.
std::string objectPathOf(const std::string& applicationId) {
  std::string path = "/" + applicationId;
  for (char& c : path) {
    if (c == '.') c = '/';
    if (c == '-') c = '_';
  }
  return path;
}

GVariant* call(GDBusConnection* bus, const char* name, const char* path, const char* interface,
               const char* method, GVariant* parameters, const char* replyType) {
  return g_dbus_connection_call_sync(bus, name, path, interface, method, parameters,
                                     G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                     kCallTimeoutMs, nullptr, nullptr);
}

std::optional<std::string> folderOf(GDBusConnection* bus, const std::string& applicationId) {
  std::string path = objectPathOf(applicationId);
  GVariant* reply = call(bus, applicationId.c_str(), path.c_str(), "org.gtk.Actions", "Describe",
                         g_variant_new("(s)", RunningInstance::kFolderAction), "((bgav))");
  if (!reply) return std::nullopt;
  std::optional<std::string> folder;
  GVariant* description = g_variant_get_child_value(reply, 0);
  GVariant* states = g_variant_get_child_value(description, 2);
  if (g_variant_n_children(states) == 1) {
    GVariant* boxed = g_variant_get_child_value(states, 0);
    GVariant* state = g_variant_get_variant(boxed);
    if (g_variant_is_of_type(state, G_VARIANT_TYPE_STRING)) folder = g_variant_get_string(state, nullptr);
    g_variant_unref(state);
    g_variant_unref(boxed);
  }
  g_variant_unref(states);
  g_variant_unref(description);
  g_variant_unref(reply);
  return folder;
}

}  // namespace

std::optional<RunningInstance> RunningInstance::find(const std::string& applicationId) {
  auto bus = GObjectPtr<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return std::nullopt;
  GVariant* reply = call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner",
                         g_variant_new("(s)", applicationId.c_str()), "(b)");
  if (!reply) return std::nullopt;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  if (!owned) return std::nullopt;
  return RunningInstance(applicationId, folderOf(bus.get(), applicationId));
}

// A plain GApplication carries the URLs: it has no windows to tear down when it ends.
bool RunningInstance::handOver(const std::vector<std::string>& urls) const {
  auto app = GObjectPtr<GApplication>::adopt(
      g_application_new(applicationId_.c_str(), G_APPLICATION_HANDLES_OPEN));
  if (!g_application_register(app.get(), nullptr, nullptr) || !g_application_get_is_remote(app.get()))
    return false;
  if (urls.empty()) {
    g_application_activate(app.get());
  } else {
    std::vector<GFile*> files;
    for (const auto& url : urls) files.push_back(g_file_new_for_uri(url.c_str()));
    g_application_open(app.get(), files.data(), gint(files.size()), "");
    for (auto* file : files) g_object_unref(file);
  }
  if (auto* bus = g_application_get_dbus_connection(app.get())) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  std::fprintf(stderr, "tavolin: handed over to the running instance of %s\n", applicationId_.c_str());
  return true;
}

}  // namespace tvl
