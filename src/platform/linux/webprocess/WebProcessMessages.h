#pragma once

// Names of the messages between the web view and the host's module in its web process.
namespace tvl {

// To the web view: the main frame's document has been parsed (its DOMContentLoaded).
inline constexpr const char* kDocumentReadyMessage = "tavolin:document-ready";
// To the web view: the main frame has a new document, numbered (t) from 1 in its page. The
// number is the page's global kDocumentVariable too. The web view replies (b): whether it has
// descriptors for memory files, so that the document's first large command can go as one.
inline constexpr const char* kDocumentMessage = "tavolin:document";
inline constexpr const char* kDocumentVariable = "__tavolinDocument";
// To the page: a JSON value, numbered, for the document numbered (tt), whose text is in the one
// memory file attached.
inline constexpr const char* kValueMessage = "tavolin:value";
// To the web view: a command text too large for a script message, or one that waited behind
// such, posted in a frame under a handler's name: (ss), the name and the frame as the host
// world's relay writes it, with the text in the one memory file attached; or (ssay) with the
// text inside. The web view replies (b) once it has taken it: whether it has descriptors for
// more memory files.
inline constexpr const char* kCommandMessage = "tavolin:command";
// The host's own script world, where the frames' relays run, and its function that posts a
// command that way: (name, UTF-8 bytes, frame, large) -> 0 when not taken, 1 when sent, 2 when
// it waits behind others, and so must the frame's later commands.
inline constexpr const char* kHostWorldName = "tavolin";
inline constexpr const char* kPostCommandFunction = "__tavolinPostCommand";
// The page's function that takes a value by its number, once.
inline constexpr const char* kTakeValueFunction = "__tavolinTakeValue";

}  // namespace tvl
