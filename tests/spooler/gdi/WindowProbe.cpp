/*
 * Probes top-level windows from outside through Win32: reads style bits, asks WM_NCHITTEST at
 * points of the outer rectangle, and grabs client pixels into Image. Grab also renders reference
 * text, so both sides pass through the same top-down, 32-bit conversion and their DarkMask strings
 * can be compared directly. It also reads and changes DPI, and DialogAnswer runs a thread that
 * polls for a system dialog, records what it shows, sets the copy count and posts a button press.
 */
#include "WindowProbe.h"

#include <windows.h>
#include <dlgs.h>

#include <chrono>

namespace window_probe {

namespace {

HWND Handle(Window window) { return static_cast<HWND>(window); }

// Copies what a device context shows into a top-down 32-bit image.
Image Grab(HDC source, int width, int height) {
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so row 0 is the top, as Image::At indexes it.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC memory = CreateCompatibleDC(source);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // Pending GDI drawing must reach the DIB's bits before they are read below.
  GdiFlush();
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  // Masking drops the unused fourth byte, leaving 0x00RRGGBB.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = pixels[i] & 0xFFFFFF;
  // The old bitmap goes back first, because a bitmap still selected into a context cannot be
  // deleted.
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(bitmap);
  return image;
}

}  // namespace

bool Image::Dark(int x, int y) const {
  const std::uint32_t p = At(x, y);
  // Dark when the channels sum below 240: 0x505050 sums to 240 and is not dark; 0x4F5050 sums to
  // 239 and is dark.
  return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 80;
}

std::string Image::DarkMask(int left, int top, int right, int bottom) const {
  std::string mask;
  // Rows and columns stop at the image's edge, and each row ends in '\n', so two masks compare row
  // by row.
  for (int y = top; y < bottom && y < height; ++y) {
    for (int x = left; x < right && x < width; ++x) mask += Dark(x, y) ? '#' : '.';
    mask += '\n';
  }
  return mask;
}

Window FindByCaption(const std::string& caption) { return FindWindowA(nullptr, caption.c_str()); }
bool Exists(Window window) { return window && IsWindow(Handle(window)); }
bool Visible(Window window) { return IsWindowVisible(Handle(window)) != FALSE; }
bool StaysOnTop(Window window) { return (GetWindowLongA(Handle(window), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool IsToolWindow(Window window) { return (GetWindowLongA(Handle(window), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0; }

int HitTest(Window window, Spot spot) {
  RECT r;
  GetWindowRect(Handle(window), &r);
  const int mid_x = (r.left + r.right) / 2, mid_y = (r.top + r.bottom) / 2;
  // Right and bottom are exclusive, hence two pixels in rather than one: a rectangle from 100 to
  // 400 gives left 101, right 398.
  const int left = r.left + 1, right = r.right - 2, top = r.top + 1, bottom = r.bottom - 2;
  POINT at{};
  switch (spot) {
    case Spot::Left: at = {left, mid_y}; break;
    case Spot::Right: at = {right, mid_y}; break;
    case Spot::Top: at = {mid_x, top}; break;
    case Spot::Bottom: at = {mid_x, bottom}; break;
    case Spot::TopLeft: at = {left, top}; break;
    case Spot::TopRight: at = {right, top}; break;
    case Spot::BottomLeft: at = {left, bottom}; break;
    case Spot::BottomRight: at = {right, bottom}; break;
    case Spot::Caption: {
      POINT client{0, 0};
      ClientToScreen(Handle(window), &client);
      // Halfway between the frame's inner top and the client area's top in screen coordinates,
      // which falls inside the caption bar.
      at = {mid_x, (r.top + GetSystemMetrics(SM_CYFRAME) + client.y) / 2};
      break;
    }
    case Spot::Client: at = {mid_x, mid_y}; break;
  }
  return static_cast<int>(SendMessageA(Handle(window), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)));
}

Image CaptureClient(Window window) {
  RECT client;
  GetClientRect(Handle(window), &client);
  HDC dc = GetDC(Handle(window));
  Image image = Grab(dc, client.right, client.bottom);
  ReleaseDC(Handle(window), dc);
  return image;
}

Image RenderText(int width, int height, int x, int y, const std::string& text, const std::string& face,
                 int height_pixels) {
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  // Made compatible with the screen rather than the memory context, so the bitmap gets the
  // screen's colour depth.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
  RECT all{0, 0, width, height};
  // Button-face background, window-text colour, transparent text background: the colours a label
  // on the form is checked against.
  FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
  // A negative height asks for the character height, not the cell height.
  HFONT font = CreateFontA(-height_pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
  HGDIOBJ old_font = SelectObject(memory, font);
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, GetSysColor(COLOR_WINDOWTEXT));
  TextOutA(memory, x, y, text.data(), static_cast<int>(text.size()));
  Image image = Grab(memory, width, height);
  SelectObject(memory, old_font);
  SelectObject(memory, old_bitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return image;
}

int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return ppi;
}

// MulDiv rounds halves away from zero: 11 design pixels at 144 ppi is 16.5, giving 17.
int Scaled(int pixels, int ppi) { return MulDiv(pixels, ppi, 96); }

int DpiAwareness() {
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  using GetContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using GetAwareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
  // Both functions are looked up at run time; if either is missing, the result is -1.
  const auto get_context = reinterpret_cast<GetContext>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  const auto get_awareness = reinterpret_cast<GetAwareness>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  if (!get_context || !get_awareness) return -1;
  return static_cast<int>(get_awareness(get_context()));
}

Rect OuterRect(Window window) {
  RECT r{};
  GetWindowRect(Handle(window), &r);
  return Rect{r.left, r.top, r.right, r.bottom};
}

Rect ChangeDpi(Window window, int from_dpi, int dpi) {
  const Rect now = OuterRect(window);
  // The top-left corner stays and the size scales: 300 by 120 going from 96 to 144 dpi becomes 450
  // by 180.
  RECT suggested{now.left, now.top, now.left + MulDiv(now.Width(), dpi, from_dpi),
                 now.top + MulDiv(now.Height(), dpi, from_dpi)};
  // SendMessage returns only once the window has handled the change.
  SendMessageA(Handle(window), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  return Rect{suggested.left, suggested.top, suggested.right, suggested.bottom};
}

DialogAnswer::DialogAnswer(std::string caption, bool confirm, int copies)
    : thread_([this, caption, confirm, copies] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
          HWND dialog = FindWindowA("#32770", caption.c_str());
          if (dialog && IsWindowVisible(dialog)) {
            BOOL read = FALSE;
            // The copy count is read before it is overwritten, so CopiesShown reports what the
            // dialog opened with; an unreadable field gives 0.
            const UINT shown = GetDlgItemInt(dialog, edt3, &read, FALSE);
            copies_shown_ = read ? static_cast<int>(shown) : 0;
            const auto offered = [dialog](int control) {
              HWND item = GetDlgItem(dialog, control);
              return item && IsWindowVisible(item) && IsWindowEnabled(item);
            };
            print_to_file_ = offered(chx1);
            page_range_ = offered(rad3);
            selection_ = offered(rad2);
            if (copies > 0) SetDlgItemInt(dialog, edt3, static_cast<UINT>(copies), FALSE);
            const int button = confirm ? IDOK : IDCANCEL;
            // Posted, not sent, so this thread never waits on the dialog's modal loop.
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
            answered_ = true;
            return;
          }
          // Polls every 50 ms until the deadline or until the destructor sets stop_.
          Sleep(50);
        }
      }) {}

DialogAnswer::~DialogAnswer() {
  // Setting stop_ first lets a thread still waiting end within one poll, so join does not block up
  // to 30 seconds.
  stop_ = true;
  thread_.join();
}

}  // namespace window_probe
