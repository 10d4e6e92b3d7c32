#pragma once

#include <gtk/gtk.h>
#include <pango/pango.h>

#include "LinuxHandles.h"
#include "platform/TextMetrics.h"

namespace tvl {

// Text measured with the Pango context and the desktop font that the host's labels use, so a
// label framed by these sizes wraps its text at the same places. Main thread only.
class LinuxTextMetrics : public TextMetrics {
 public:
  LinuxTextMetrics();

  Size measure(const std::string& text, const Font& font, Size maximum,
               LineBreakMode mode) const override;

  // The desktop's font family at `font`'s size in pixels and weight; the labels use it too.
  static PangoFontDescriptionPtr fontDescription(const Font& font);

 private:
  GRef<GtkWidget> probe_;
};

}  // namespace tvl
