/*
 * Builds the application's folder paths and creates each one when it is asked for. Documents and
 * Library share a data folder, while the temporary folder has a base of its own; a non-empty root
 * replaces both locations.
 */
#include "XdgAppFolders.h"

#include <glib.h>
#include <unistd.h>

namespace tvl {

namespace fs = std::filesystem;

XdgAppFolders::XdgAppFolders(std::string applicationId, fs::path root)
    : applicationId_(std::move(applicationId)), root_(std::move(root)) {}

// Creation errors are dropped: the path comes back even if the folder could not be made.
fs::path XdgAppFolders::made(fs::path folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  return folder;
}

fs::path XdgAppFolders::dataFolder() const {
  if (!root_.empty()) return root_ / "data" / applicationId_;
  return fs::path(g_get_user_data_dir()) / applicationId_;
}

fs::path XdgAppFolders::documentsFolder() { return made(dataFolder() / "Documents"); }

fs::path XdgAppFolders::libraryFolder() { return made(dataFolder() / "Library"); }

fs::path XdgAppFolders::temporaryFolder() {
  fs::path base = !root_.empty() ? root_ / "tmp" : fs::path(g_get_user_runtime_dir());
  if (base.empty()) base = fs::temp_directory_path();
  // The user id in the parent's name keeps users apart when the base is shared.
  fs::path folder = made(base / ("tavolin-" + std::to_string(getuid())) /
                     (temporaryName_.empty() ? applicationId_ : temporaryName_));
  // Private to this user: the host empties it, and other users must not plant files in it.
  std::error_code error;
  // Both levels are restricted to the owner, whatever the umask gave them.
  fs::permissions(folder.parent_path(), fs::perms::owner_all, fs::perm_options::replace, error);
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return folder;
}

}  // namespace tvl
