/*
 * Measures the room a text takes by laying it out with Pango in the context of a GTK label kept
 * only for that purpose. The font family comes from the desktop's settings, size and weight from
 * the caller; measure() gets the combined description from fontDescription().
 */
#include "LinuxTextMetrics.h"

#include <cmath>

#include "platform/MainThread.h"

namespace tvl {

LinuxTextMetrics::LinuxTextMetrics() : probe_(GRef<GtkWidget>::adopt(gtk_label_new(""))) {}

PangoFontDescriptionPtr LinuxTextMetrics::fontDescription(const Font& font) {
  GCharPtr name;
  if (auto* settings = gtk_settings_get_default()) {
    char* value = nullptr;
    g_object_get(settings, "gtk-font-name", &value, nullptr);
    name.reset(value);
  }
  PangoFontDescriptionPtr description(pango_font_description_from_string(name ? name.get() : "Sans"));
  // An absolute size is in pixels and does not scale with the screen's resolution setting: size 15
  // becomes 15 * 1024 = 15360 Pango units.
  pango_font_description_set_absolute_size(description.get(), font.size * PANGO_SCALE);
  pango_font_description_set_weight(description.get(),
                                    font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return description;
}

Size LinuxTextMetrics::measure(const std::string& text, const Font& font, Size maximum,
                               LineBreakMode mode) const {
  TVL_ASSERT_MAIN_THREAD();
  auto layout = GRef<PangoLayout>::adopt(gtk_widget_create_pango_layout(probe_.get(), nullptr));
  pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
  pango_layout_set_font_description(layout.get(), fontDescription(font).get());
  pango_layout_set_wrap(layout.get(),
                        mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  if (maximum.width > 0) pango_layout_set_width(layout.get(), int(maximum.width * PANGO_SCALE));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
  // The extents are whole pixels, so the rounding up matters only where a fractional maximum wins:
  // 120 capped at 99.5 gives 100.
  double width = maximum.width > 0 ? std::min<double>(logical.width, maximum.width) : logical.width;
  double height =
      maximum.height > 0 ? std::min<double>(logical.height, maximum.height) : logical.height;
  return Size{std::ceil(float(width)), std::ceil(float(height))};
}

}  // namespace tvl
