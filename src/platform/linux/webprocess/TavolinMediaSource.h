#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Gives the web process's media player a source for the schemes the host serves, reading the
// site folder `root`, and by absolute path ("/_app_file_") the files inside `appFileRoots`.
// Nothing happens without schemes or a folder. The source is registered beside the caller.
void registerMediaSource(const std::vector<std::string>& schemes, const std::string& root,
                         const std::vector<std::filesystem::path>& appFileRoots);

// Returns once the source is registered. A document's media elements come after its window
// object, so a document waits here before its first script.
void awaitMediaSource();
