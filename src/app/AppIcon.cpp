/*
 * Turns the icon settings of Info.json into one icon file inside an icon theme folder. The
 * constructor settles the source file, the name and the colour once. `writeInto` then takes one of
 * three routes: it copies an SVG as it is, scales another image to PNG through gdk-pixbuf, or has
 * `drawDefault` paint a letter when no usable file was named. `pathIn` picks the destination for
 * all three, so the path can be worked out again without writing.
 */
#include "app/AppIcon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include "LinuxHandles.h"
#include "platform/Geometry.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr int kSize = 256;
constexpr const char* kDefaultColour = "#3B5BDB";

using CairoPtr = GOwned<cairo_t, cairo_destroy>;
using CairoSurfacePtr = GOwned<cairo_surface_t, cairo_surface_destroy>;

// A missing key and a value that is not a string both come back empty, which the constructor takes
// as "not set".
std::string text(const nlohmann::json& info, const char* key) {
  auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

AppIcon::AppIcon(const nlohmann::json& info, fs::path appFolder) : appFolder_(std::move(appFolder)) {
  std::string file = text(info, "CFBundleIconFile");
  // Normalising first brings an escape to the front: "a/../../x.png" becomes "../x.png" and is
  // refused, while "img/../x.png" becomes "x.png" and is taken. The test for an empty name has to
  // come first, because an empty path has no first part to look at.
  fs::path relative = fs::path(file).lexically_normal();
  // The icon is the application's own: a path that leaves its folder is not taken.
  if (!file.empty() && relative.is_relative() && *relative.begin() != "..") file_ = appFolder_ / relative;
  for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
    if (name_.empty()) name_ = text(info, key);
  }
  if (name_.empty()) name_ = appFolder_.filename().string();
  for (const char* key : {"SplashScreenBackgroundColor", "BackgroundColor"}) {
    if (!colour_) colour_ = Color::fromHex(text(info, key));
  }
}

bool AppIcon::isSVG() const { return file_ && file_->extension() == ".svg"; }

fs::path AppIcon::pathIn(const fs::path& iconsRoot, const std::string& name) const {
  if (isSVG()) return iconsRoot / "hicolor/scalable/apps" / (name + ".svg");
  return iconsRoot / "hicolor" / (std::to_string(kSize) + "x" + std::to_string(kSize)) / "apps" /
         (name + ".png");
}

std::optional<fs::path> AppIcon::writeInto(const fs::path& iconsRoot, const std::string& name,
                                           std::string& error) const {
  fs::path path = pathIn(iconsRoot, name);
  std::error_code code;
  fs::create_directories(path.parent_path(), code);
  if (isSVG()) {
    if (!fs::copy_file(*file_, path, fs::copy_options::overwrite_existing, code)) {
      error = "cannot copy the icon " + file_->string() + ": " + code.message();
      return std::nullopt;
    }
    return path;
  }
  if (!file_) return drawDefault(path, error) ? std::optional(path) : std::nullopt;
  GError* raw = nullptr;
  // TRUE keeps the proportions, so a 512x256 image becomes 256x128. The save runs only after a
  // successful load, so `raw` holds at most one error.
  auto pixbuf = GRef<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_file_at_scale(file_->c_str(), kSize, kSize, TRUE, &raw));
  if (pixbuf && gdk_pixbuf_save(pixbuf.get(), path.c_str(), "png", &raw, nullptr)) return path;
  GErrorPtr failure(raw);
  error = "cannot use the icon " + file_->string() + ": " + (failure ? failure->message : "unknown error");
  return std::nullopt;
}

// The first letter of the name, white on a rounded square of the application's colour.
bool AppIcon::drawDefault(const fs::path& path, std::string& error) const {
  // The argument of `value_or` is evaluated even when `colour_` is set, so kDefaultColour must
  // stay a colour that `fromHex` can parse.
  Color colour = colour_.value_or(*Color::fromHex(kDefaultColour));
  CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize));
  CairoPtr context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  double radius = kSize * 0.22, inset = kSize * 0.04, side = kSize - 2 * inset;
  cairo_new_sub_path(cr);
  cairo_arc(cr, inset + side - radius, inset + radius, radius, -G_PI / 2, 0);
  cairo_arc(cr, inset + side - radius, inset + side - radius, radius, 0, G_PI / 2);
  cairo_arc(cr, inset + radius, inset + side - radius, radius, G_PI / 2, G_PI);
  cairo_arc(cr, inset + radius, inset + radius, radius, G_PI, 3 * G_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  cairo_fill(cr);

  // The length is counted in bytes up to the next character: 1 for "Tavolin", 2 for a name
  // starting with "É". An empty name gives 0 and so no letter.
  const char* end = g_utf8_find_next_char(name_.c_str(), nullptr);
  GCharPtr letter(g_utf8_strup(name_.c_str(), end && !name_.empty() ? end - name_.c_str() : 0));
  auto layout = GRef<PangoLayout>::adopt(pango_cairo_create_layout(cr));
  PangoFontDescriptionPtr font(pango_font_description_from_string("Sans Bold"));
  pango_font_description_set_absolute_size(font.get(), kSize * 0.55 * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), letter.get(), -1);
  PangoRectangle ink, logical;
  pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
  cairo_set_source_rgb(cr, 1, 1, 1);
  // Centres the visible ink, not the line box. With ink.x 10 and width 100 the origin is 78 - 10 =
  // 68, so the ink runs from 78 to 178 with equal margins.
  cairo_move_to(cr, (kSize - ink.width) / 2.0 - ink.x, (kSize - ink.height) / 2.0 - ink.y);
  pango_cairo_show_layout(cr, layout.get());
  context.reset();

  bool written = cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!written) error = "cannot write " + path.string();
  return written;
}

}  // namespace tvl
