#pragma once

#include <gtk/gtk.h>

#include "LinuxView.h"

namespace tvl {

// A view that shows one GTK widget over its whole frame: a label, a picture, a spinner.
class LinuxContentView : public LinuxView {
 public:
  LinuxContentView(Rect frame, GtkWidget* content);

  GtkWidget* content() const { return content_; }

 private:
  GtkWidget* content_;
};

}  // namespace tvl
