/*
 * Saves an image as a new PNG in the user's pictures folder. saveImage() does the checking,
 * encoding and file work on the calling thread through writePNG(), which returns an error text or
 * nothing on success. That result is then posted to the main loop, so the completion runs there in
 * a later turn, for failures as well.
 */
#include "LinuxPhotoLibrary.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <fmt/format.h>

#include <optional>
#include <system_error>

#include "LinuxHandles.h"
#include "platform/RunLoop.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// A name no earlier save took: the time of the save, then a counter.
fs::path freshName(const fs::path& folder) {
  auto now = GRef<GDateTime>::adopt(g_date_time_new_now_local());
  GCharPtr stamp(g_date_time_format(now.get(), "IMG_%Y%m%d_%H%M%S"));
  std::error_code error;
  // The first save within a second gets the bare stamp, the next ones "_1", "_2" and so on.
  for (int n = 0;; ++n) {
    auto name = n == 0 ? fmt::format("{}.png", stamp.get()) : fmt::format("{}_{}.png", stamp.get(), n);
    // A check that fails reads as "does not exist", so an unreadable folder ends the loop instead
    // of spinning it.
    if (!fs::exists(folder / name, error)) return folder / name;
  }
}

std::optional<std::string> writePNG(const Image& image, const fs::path& folder) {
  // Four bytes a pixel: 10 by 10 needs at least 400. The width is widened first so that the
  // product is not computed in int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < std::size_t(image.width) * image.height * 4)
    return "The image has no pixels.";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fmt::format("The pictures folder cannot be created: {}", error.message());
  auto pixbuf = GRef<GdkPixbuf>::adopt(
      // The pixbuf only reads the pixels it borrows.
      gdk_pixbuf_new_from_data(const_cast<guchar*>(image.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                               image.height, image.width * 4, nullptr, nullptr));
  auto target = freshName(folder);
  // Written beside the target and renamed, so the folder never shows half a picture.
  auto partial = target;
  partial += ".part";
  GError* failure = nullptr;
  if (!gdk_pixbuf_save(pixbuf.get(), partial.c_str(), "png", &failure, nullptr)) {
    GErrorPtr owned(failure);
    g_remove(partial.c_str());
    return std::string(owned ? owned->message : "The image could not be written.");
  }
  // Both names are in one folder, so the rename stays within a file system and replaces the name
  // in one step.
  fs::rename(partial, target, error);
  if (error) {
    g_remove(partial.c_str());
    return fmt::format("The image could not be stored: {}", error.message());
  }
  return std::nullopt;
}

}  // namespace

fs::path LinuxPhotoLibrary::picturesFolder() {
  // A variable that is set but empty counts as unset.
  if (const char* folder = g_getenv("XDG_PICTURES_DIR"); folder && *folder) return folder;
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES)) return folder;
  return fs::path(g_get_home_dir()) / "Pictures";
}

void LinuxPhotoLibrary::saveImage(const Image& image, Completion completion) {
  auto failure = writePNG(image, picturesFolder());
  mainLoop_->post([completion = std::move(completion), failure] {
    if (completion) completion(failure);
  });
}

}  // namespace tvl
