#pragma once

// Names of the messages between the web view and the host's module in its web process.
namespace tvl {

// To the web view: the main frame's document has been parsed (its DOMContentLoaded).
inline constexpr const char* kDocumentReadyMessage = "tavolin:document-ready";
// To the page: a JSON value, numbered (t), whose text is in the one memory file attached.
inline constexpr const char* kValueMessage = "tavolin:value";
// The page's function that takes a value by its number, once.
inline constexpr const char* kTakeValueFunction = "__tavolinTakeValue";

}  // namespace tvl
