#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Geometry.h"

namespace tvl {

// The application's icon in desktop menus: the file Info.json names under "CFBundleIconFile"
// (a PNG or SVG file, relative to the application folder), or else one drawn from the
// application's name on its launch colour.
class AppIcon {
 public:
  AppIcon(const nlohmann::json& info, std::filesystem::path appFolder);

  // Writes it into the icon theme folder `iconsRoot` (…/share/icons) as
  // hicolor/256x256/apps/NAME.png, or hicolor/scalable/apps/NAME.svg for an SVG file. Answers
  // the file written, or nothing with `error` set.
  std::optional<std::filesystem::path> writeInto(const std::filesystem::path& iconsRoot,
                                                 const std::string& name, std::string& error) const;
  // The file Info.json names, when it lies inside the application folder.
  const std::optional<std::filesystem::path>& file() const { return file_; }
  // Where `writeInto` puts the icon of that name.
  std::filesystem::path pathIn(const std::filesystem::path& iconsRoot, const std::string& name) const;

 private:
  bool isSVG() const;
  bool drawDefault(const std::filesystem::path& path, std::string& error) const;

  std::filesystem::path appFolder_;
  std::optional<std::filesystem::path> file_;
  std::string name_;
  std::optional<Color> colour_;
};

}  // namespace tvl
