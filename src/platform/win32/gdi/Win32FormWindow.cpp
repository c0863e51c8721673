// Real windows for the portable forms on Windows: one top-level window per form, laid
// out as the form's designer placed it and scaled from the design resolution to the
// DPI of the monitor it is on. The window paints its bevels and labels itself, so a
// single UpdateWindow shows every change at once; the program runs no message loop of
// its own.
#include "platform/win32/Win32Api.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/PrintDevice.h"
#include "platform/win32/gdi/DisplayDpi.h"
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

class Win32FormWindow final : public FormWindow {
 public:
  explicit Win32FormWindow(TForm& form) : form_(form) {
    RegisterFormClass();
    const TFormLayout& layout = form.Layout();
    design_ppi_ = layout.DesignPixelsPerInch > 0 ? layout.DesignPixelsPerInch : display_dpi::kDesign;
    dpi_ = display_dpi::OfSystem();
    font_ = MakeFont();
    const SIZE size = OuterSize(dpi_);
    window_ = CreateWindowExA(ExtendedStyleOf(layout), kWindowClass, layout.Caption.c_str(), StyleOf(layout),
                              Scaled(layout.Bounds.Left), Scaled(layout.Bounds.Top), size.cx, size.cy, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
    if (!window_) {
      const std::string reason = SystemErrorText(GetLastError());
      if (font_) DeleteObject(font_);
      throw EPrinter("Cannot create the window " + layout.Name + ": " + reason);
    }
    // The designed place may lie on a monitor whose DPI is not the system's.
    const int window_dpi = display_dpi::OfWindow(window_);
    if (window_dpi != dpi_) ApplyDpi(window_dpi, nullptr);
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
      case WM_GETDPISCALEDSIZE: {  // before a move to a monitor of another DPI: the size there
        *reinterpret_cast<SIZE*>(lparam) = OuterSize(LOWORD(wparam));
        return TRUE;
      }
      case WM_DPICHANGED:  // moved to such a monitor, or its DPI changed
        ApplyDpi(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
        return 0;
      default:
        return DefWindowProcA(window, message, wparam, lparam);
    }
  }

 private:
  int Scaled(int pixels) const { return ScaledTo(pixels, dpi_); }
  int ScaledTo(int pixels, int dpi) const { return MulDiv(pixels, dpi, design_ppi_); }

  RECT ScaledRect(const TRect& r) const {
    return RECT{Scaled(r.Left), Scaled(r.Top), Scaled(r.Right), Scaled(r.Bottom)};
  }

  // The form's font at the current DPI, drawn at its height in this DPI's pixels.
  HFONT MakeFont() const {
    const TFormLayout& layout = form_.Layout();
    return CreateFontA(-Scaled(std::abs(layout.FontHeight)), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       layout.FontName.c_str());
  }

  // The outer size at `dpi`: the designed client area scaled to it, in the frame and
  // caption the system draws at that DPI (which do not grow in step with the DPI).
  SIZE OuterSize(int dpi) const {
    const TFormLayout& layout = form_.Layout();
    const TRect client = DesignClientRect(layout);
    const RECT outer = display_dpi::OuterRect(RECT{0, 0, ScaledTo(client.Width(), dpi), ScaledTo(client.Height(), dpi)},
                                              StyleOf(layout), ExtendedStyleOf(layout), dpi);
    return SIZE{outer.right - outer.left, outer.bottom - outer.top};
  }

  // Lays the window out again for `dpi`: a font made for it, and the size that the
  // system suggests (or, without a suggestion, the outer size at that DPI where the
  // window is).
  void ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi;
    if (HFONT font = MakeFont()) {
      if (font_) DeleteObject(font_);
      font_ = font;
    }
    constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
    if (suggested) {
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, kKeep);
    } else {
      const SIZE size = OuterSize(dpi);
      SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, kKeep | SWP_NOMOVE);
    }
    Repaint();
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

  // Centred in the work area of the monitor the window is on.
  void Centre() {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor))
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    const RECT& work = monitor.rcWork;
    RECT frame;
    GetWindowRect(window_, &frame);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  TForm& form_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = display_dpi::kDesign;
  int design_ppi_ = display_dpi::kDesign;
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
