#pragma once

// Names of the messages between the web view and the host's module in its web process.
namespace tvl {

// To the web view: the main frame's document has been parsed (its DOMContentLoaded).
inline constexpr const char* kDocumentReadyMessage = "tavolin:document-ready";

}  // namespace tvl
