#pragma once

// Names of the messages between the web view and the host's module in its web process.
namespace tvl {

// To the web view: the main frame's document has been parsed (its DOMContentLoaded).
inline constexpr const char* kDocumentReadyMessage = "tavolin:document-ready";
// To the page: a JSON value, numbered (t), whose text is in the one memory file attached.
inline constexpr const char* kValueMessage = "tavolin:value";
// To the web view: a command text too large for a script message, posted in a frame under a
// handler's name, (ss): the name and the frame as the host world's relay writes it; its text is
// in the one memory file attached.
inline constexpr const char* kCommandMessage = "tavolin:command";
// The host's own script world, where the frames' relays run, and its function that posts a
// command that way: (name, UTF-8 bytes, frame) -> whether it went.
inline constexpr const char* kHostWorldName = "tavolin";
inline constexpr const char* kPostCommandFunction = "__tavolinPostCommand";
// The page's function that takes a value by its number, once.
inline constexpr const char* kTakeValueFunction = "__tavolinTakeValue";

}  // namespace tvl
