#include "LinuxContentView.h"

namespace tvl {

LinuxContentView::LinuxContentView(Rect frame, GtkWidget* content)
    : LinuxView(frame), content_(content) {
  // Taps go to the view, as they do to the phone's labels and pictures.
  gtk_widget_set_can_target(content_, FALSE);
  gtk_overlay_set_child(GTK_OVERLAY(widget()), content_);
}

}  // namespace tvl
