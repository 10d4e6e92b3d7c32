#include "LinuxFrameRelay.h"

#include <nlohmann/json.hpp>

#include "FrameScripts.h"
#include "LinuxHandles.h"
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

}  // namespace

bool LinuxFrameRelay::install(WebKitUserContentManager* content, const std::string& name) {
  if (!webkit_user_content_manager_register_script_message_handler(content, name.c_str(),
                                                                   kHostWorldName))
    return false;
  std::string prelude = "const name = " + nlohmann::json(name).dump() + ";\n";
  // The relay's `large`: the size in UTF-16 units from which its texts go as memory files.
  std::string large = "const large = " + std::to_string(kLargeMessageBytes) + ";\n";
  addUserScript(content, prelude + large + std::string(kFrameRelayJS), kHostWorldName);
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

std::optional<ScriptFrame> LinuxFrameRelay::frameOf(std::string_view line) {
  auto space = line.find(' ', 2);
  if (line.size() < 2 || space == std::string_view::npos) return std::nullopt;
  return ScriptFrame{line[0] == '1', std::string(line.substr(2, space - 2)),
                     std::string(line.substr(space + 1))};
}

}  // namespace tvl
