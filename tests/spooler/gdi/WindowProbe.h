// Looks at real top-level windows from the outside, as the user sees them: style,
// the system's hit test, and the pixels of the client area. Kept apart from the
// portable headers, whose device-context names are the system's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace window_probe {

using Window = void*;  // the system's window handle; null: none

// The top-level window with this caption, null when there is none.
Window FindByCaption(const std::string& caption);
bool Exists(Window window);
bool Visible(Window window);
bool StaysOnTop(Window window);
bool IsToolWindow(Window window);

// Where on the window the hit test asks about.
enum class Spot { Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Caption, Client };
// The answer of the window to WM_NCHITTEST at that spot of its outer rectangle.
int HitTest(Window window, Spot spot);

// Pixels as 0x00RRGGBB, row by row.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  bool Dark(int x, int y) const;
  // The dark pixels of the rectangle, as a row-by-row string of '#' and '.'.
  std::string DarkMask(int left, int top, int right, int bottom) const;
};

// What the window's client area shows now.
Image CaptureClient(Window window);
// `text` as the window would paint it on the button face at (x, y) of an image of
// width x height, in the font `face` of `height_pixels` (a character height).
Image RenderText(int width, int height, int x, int y, const std::string& text, const std::string& face,
                 int height_pixels);
// The screen's pixels per inch (forms scale their designed sizes by it / 96).
int ScreenPixelsPerInch();
// Designed pixels (at 96 per inch) at `ppi`, rounded as the system's MulDiv rounds.
int Scaled(int pixels, int ppi);
// How this process sees the DPI (GetAwarenessFromDpiAwarenessContext of its thread):
// 0 unaware, 1 the system's DPI, 2 each monitor's; -1 when the system cannot say.
int DpiAwareness();

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};
// The window's outer rectangle on the screen.
Rect OuterRect(Window window);
// Tells the window, as the system does when it moves to a monitor of another DPI,
// that its DPI is now `dpi`, with the rectangle the system suggests: the window's
// place, and its size scaled by the change. Returns that rectangle.
Rect ChangeDpi(Window window, int from_dpi, int dpi);

// Answers a modal dialog of the system as a user would, from a thread of its own: waits
// up to 30 seconds for a dialog with `caption`, types `copies` into its copy count field
// when copies > 0, and presses OK (confirm) or Cancel. The dialog runs on the thread
// that shows it; this only sends it messages.
class DialogAnswer {
 public:
  DialogAnswer(std::string caption, bool confirm, int copies = 0);
  ~DialogAnswer();
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;
  // True once a button was pressed.
  bool Answered() const { return answered_; }
  // The copy count the dialog showed when it opened; -1 before.
  int CopiesShown() const { return copies_shown_; }
  // What the dialog offered: a print-to-file box, a page range, a selection to print.
  bool OfferedPrintToFile() const { return print_to_file_; }
  bool OfferedPageRange() const { return page_range_; }
  bool OfferedSelection() const { return selection_; }

 private:
  std::atomic<bool> answered_{false}, stop_{false};
  std::atomic<bool> print_to_file_{false}, page_range_{false}, selection_{false};
  std::atomic<int> copies_shown_{-1};
  std::thread thread_;
};

}  // namespace window_probe
