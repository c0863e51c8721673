// Real windows for the portable forms on Windows: one top-level window per form, laid
// out as the form's designer placed it and scaled from the design resolution to the
// screen's. The window paints its bevels and labels itself, so a single UpdateWindow
// shows every change at once; the program runs no message loop of its own.
#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/PrintDevice.h"
#include "platform/win32/gdi/GdiBackends.h"
#include "platform/win32/SystemErrorText.h"

namespace {

constexpr const char* kWindowClass = "KestrinForm";

bool IsToolWindow(TFormBorderStyle style) { return style == bsToolWindow || style == bsSizeToolWin; }
bool HasSizingFrame(TFormBorderStyle style) { return style == bsSizeable || style == bsSizeToolWin; }

DWORD StyleOf(const TFormLayout& layout) {
  DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  if (layout.BorderStyle != bsNone) style |= WS_CAPTION;
  if (HasSizingFrame(layout.BorderStyle)) style |= WS_THICKFRAME;
  if (layout.BorderIcons & biSystemMenu) style |= WS_SYSMENU;
  if (layout.BorderIcons & biMinimize) style |= WS_MINIMIZEBOX;
  if (layout.BorderIcons & biMaximize) style |= WS_MAXIMIZEBOX;
  return style;
}

DWORD ExtendedStyleOf(const TFormLayout& layout) {
  DWORD style = 0;
  if (IsToolWindow(layout.BorderStyle)) style |= WS_EX_TOOLWINDOW;
  if (layout.FormStyle == fsStayOnTop) style |= WS_EX_TOPMOST;
  return style;
}

class Win32FormWindow;
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

void RegisterFormClass() {
  static const bool registered = [] {
    WNDCLASSEXA form_class{};
    form_class.cbSize = sizeof form_class;
    form_class.lpfnWndProc = FormWindowProc;
    form_class.hInstance = GetModuleHandleA(nullptr);
    form_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    form_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form_class.lpszClassName = kWindowClass;
    return RegisterClassExA(&form_class) != 0;
  }();
  if (!registered) throw EPrinter("Cannot register the window class: " + SystemErrorText(GetLastError()));
}

// The screen's pixels per inch.
int ScreenPixelsPerInch() {
  HDC screen = GetDC(nullptr);
  const int ppi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return ppi > 0 ? ppi : 96;
}

class Win32FormWindow final : public FormWindow {
 public:
  explicit Win32FormWindow(TForm& form) : form_(form) {
    RegisterFormClass();
    const TFormLayout& layout = form.Layout();
    ppi_ = ScreenPixelsPerInch();
    design_ppi_ = layout.DesignPixelsPerInch > 0 ? layout.DesignPixelsPerInch : 96;
    font_ = CreateFontA(-Scaled(std::abs(layout.FontHeight)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        layout.FontName.c_str());
    const TRect& bounds = layout.Bounds;
    window_ = CreateWindowExA(ExtendedStyleOf(layout), kWindowClass, layout.Caption.c_str(), StyleOf(layout),
                              Scaled(bounds.Left), Scaled(bounds.Top), Scaled(bounds.Width()), Scaled(bounds.Height()),
                              nullptr, nullptr, GetModuleHandleA(nullptr), this);
    if (!window_) {
      const std::string reason = SystemErrorText(GetLastError());
      if (font_) DeleteObject(font_);
      throw EPrinter("Cannot create the window " + layout.Name + ": " + reason);
    }
  }

  ~Win32FormWindow() override {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    if (font_) DeleteObject(font_);
  }

  void Show() override {
    if (form_.Layout().Position == poScreenCenter) Centre();
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    Repaint();
  }
  void Close() override { ShowWindow(window_, SW_HIDE); }
  bool Visible() const override { return IsWindowVisible(window_) != FALSE; }
  void Update() override { Repaint(); }
  void CaptionChanged(const TLabel&) override { Repaint(); }

  // `window` is this window's handle, also while CreateWindowExA has not returned it.
  LRESULT Handle(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
      case WM_NCHITTEST:
        return form_.WMNCHitTest(static_cast<int>(DefWindowProcA(window, message, wparam, lparam)));
      case WM_PAINT:
        Paint(window);
        return 0;
      case WM_CLOSE:  // the window has no close button; the form closes it
        return 0;
      default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
  }

 private:
  int Scaled(int pixels) const { return MulDiv(pixels, ppi_, design_ppi_); }

  RECT ScaledRect(const TRect& r) const {
    return RECT{Scaled(r.Left), Scaled(r.Top), Scaled(r.Right), Scaled(r.Bottom)};
  }

  // Paints at once, without waiting for a message loop to deliver WM_PAINT, and hands
  // what GDI holds back to the screen.
  void Repaint() {
    if (!IsWindowVisible(window_)) return;
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
    GdiFlush();
  }

  void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const HGDIOBJ old_font = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    for (const TControl* control : form_.Controls()) {
      RECT area = ScaledRect(control->BoundsRect());
      if (const auto* bevel = dynamic_cast<const TBevel*>(control))
        DrawEdge(dc, &area, bevel->Shape() == bsFrame ? EDGE_ETCHED : EDGE_SUNKEN, BF_RECT);
      else if (const auto* label = dynamic_cast<const TLabel*>(control))
        TextOutA(dc, area.left, area.top, label->Caption().data(), static_cast<int>(label->Caption().size()));
    }
    SelectObject(dc, old_font);
    EndPaint(window, &paint);
  }

  void Centre() {
    RECT work, frame;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  TForm& form_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int ppi_ = 96;
  int design_ppi_ = 96;
};

LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lparam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  auto* form_window = reinterpret_cast<Win32FormWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!form_window) return DefWindowProcA(window, message, wparam, lparam);
  // Nothing may unwind through the system's code: a failure in the handling of a
  // message goes to the application object's handler, and the message counts as handled.
  try {
    return form_window->Handle(window, message, wparam, lparam);
  } catch (...) {
    ApplicationHandleException();
    return 0;
  }
}

std::unique_ptr<FormWindow> MakeWin32FormWindow(TForm& form) { return std::make_unique<Win32FormWindow>(form); }

}  // namespace

void InstallWin32FormWindows() { SetFormWindowFactory(MakeWin32FormWindow); }
