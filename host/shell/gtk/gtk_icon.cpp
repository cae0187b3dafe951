#include "gtk_shell.hpp"

namespace quillfern::shell::gtk {

void set_window_icon(GtkWindow *window, const rgba_image &icon) {
  const auto size = static_cast<std::size_t>(icon.width) * icon.height * 4;
  if (icon.width <= 0 || icon.height <= 0 || icon.pixels.size() != size)
    return;
  GBytes *bytes = g_bytes_new(icon.pixels.data(), icon.pixels.size());
  GdkPixbuf *pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, /* has_alpha */ TRUE, 8,
                                                icon.width, icon.height, icon.width * 4);
  g_bytes_unref(bytes);
  gtk_window_set_icon(window, pixbuf);
  g_object_unref(pixbuf);
}

} // namespace quillfern::shell::gtk
