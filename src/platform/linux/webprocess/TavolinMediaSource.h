#pragma once

#include <string>
#include <vector>

// Gives the web process's media player a source for the schemes the host serves, reading the
// site folder `root`. Nothing happens without schemes or a folder.
void registerMediaSource(const std::vector<std::string>& schemes, const std::string& root);
