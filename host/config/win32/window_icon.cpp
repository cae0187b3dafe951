/*
 * Loads the program's icon resource through GDI and converts it to top-down RGBA pixels, returning
 * an empty image when loading or reading fails.
 */
#include "config/window_icon.hpp"

#include <windows.h>

namespace quillfern::config {

shell::rgba_image load_window_icon() {
  shell::rgba_image out;
  int size = GetSystemMetrics(SM_CXICON);
  if (size <= 0)
    size = default_icon_size;
  auto *icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr),
                                             MAKEINTRESOURCEW(window_icon_resource),
                                             IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  if (!icon)
    return out;
  // Zeroed so that the clean-up below finds null handles, and deletes nothing, when GetIconInfo
  // fails.
  ICONINFO info{};
  if (GetIconInfo(icon, &info) && info.hbmColor) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = size;
    bmi.bmiHeader.biHeight = -size; // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> bgra(static_cast<std::size_t>(size) * size * 4);
    HDC dc = GetDC(nullptr);
    int rows = GetDIBits(dc, info.hbmColor, 0, size, bgra.data(), &bmi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // The output is filled only after a complete read, so callers never get a partial image.
    if (rows == size) {
      // GDI delivers blue first: bytes 10, 20, 200, 255 become 200, 20, 10, 255, with green and
      // alpha left in place.
      for (std::size_t i = 0; i < bgra.size(); i += 4)
        std::swap(bgra[i], bgra[i + 2]);
      out.width = out.height = size;
      out.pixels = std::move(bgra);
    }
  }
  if (info.hbmColor)
    DeleteObject(info.hbmColor);
  if (info.hbmMask)
    DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  return out;
}

} // namespace quillfern::config
