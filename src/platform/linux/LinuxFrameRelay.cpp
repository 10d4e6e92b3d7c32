#include "LinuxFrameRelay.h"

#include <gio/gunixfdlist.h>

#include <nlohmann/json.hpp>

#include "FrameScripts.h"
#include "LinuxHandles.h"
#include "SealedFile.h"
#include "webprocess/WebProcessMessages.h"

namespace tvl {

namespace {

// A script for every frame's document start, in `world` (nothing: the page's).
void addUserScript(WebKitUserContentManager* content, const std::string& source, const char* world) {
  constexpr auto frames = WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
  constexpr auto start = WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START;
  auto script = GRef<WebKitUserScript>::adopt(
      world ? webkit_user_script_new_for_world(source.c_str(), frames, start, world, nullptr, nullptr)
            : webkit_user_script_new(source.c_str(), frames, start, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

// "1|0 ORIGIN URL", as the relay writes it.
std::optional<ScriptFrame> frameOf(std::string_view line) {
  auto space = line.find(' ', 2);
  if (line.size() < 2 || space == std::string_view::npos) return std::nullopt;
  return ScriptFrame{line[0] == '1', std::string(line.substr(2, space - 2)),
                     std::string(line.substr(space + 1))};
}

}  // namespace

bool LinuxFrameRelay::install(WebKitUserContentManager* content, const std::string& name) {
  if (!webkit_user_content_manager_register_script_message_handler(content, name.c_str(),
                                                                   kHostWorldName))
    return false;
  std::string prelude = "const name = " + nlohmann::json(name).dump() + ";\n";
  addUserScript(content, prelude + std::string(kFrameRelayJS), kHostWorldName);
  addUserScript(content, prelude + std::string(kFrameShimJS), nullptr);
  return true;
}

// The relay's text: the page's message, a line break, then "1|0 ORIGIN URL" of its frame. The
// frame goes last, so that taking it off a large message moves nothing.
std::optional<ScriptMessage> LinuxFrameRelay::messageOf(const std::string& name, JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  GCharPtr raw(jsc_value_to_string(value));
  if (!raw) return std::nullopt;
  std::string text(raw.get());
  raw.reset();
  auto end = text.rfind('\n');
  if (end == std::string::npos) return std::nullopt;
  auto frame = frameOf(std::string_view(text).substr(end + 1));
  if (!frame) return std::nullopt;
  text.resize(end);
  return ScriptMessage{name, std::move(text), std::move(*frame)};
}

std::optional<ScriptMessage> LinuxFrameRelay::messageOf(WebKitUserMessage* message) {
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters) return std::nullopt;
  const char* name = nullptr;
  const char* line = nullptr;
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssay)"))) {
    auto text = GRef<GVariant>::adopt(g_variant_get_child_value(parameters, 2));
    gsize size = 0;
    auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(text.get(), &size, 1));
    g_variant_get_child(parameters, 0, "&s", &name);
    g_variant_get_child(parameters, 1, "&s", &line);
    auto frame = frameOf(line);
    if (!frame) return std::nullopt;
    // Up to the first NUL, as the script message's text would be.
    std::string_view view(bytes ? bytes : "", bytes ? size : 0);
    return ScriptMessage{name, std::string(view.substr(0, view.find('\0'))), std::move(*frame)};
  }
  GUnixFDList* files = webkit_user_message_get_fd_list(message);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)")) || !files ||
      g_unix_fd_list_get_length(files) != 1)
    return std::nullopt;
  g_variant_get(parameters, "(&s&s)", &name, &line);
  auto frame = frameOf(line);
  MappedText text(g_unix_fd_list_get(files, 0, nullptr));
  if (!frame || !text.text()) return std::nullopt;
  // Up to the first NUL, as the script message's text would be. The copy costs less than
  // reading the mapped file in place does.
  return ScriptMessage{name, std::string(text.text()), std::move(*frame)};
}

}  // namespace tvl
