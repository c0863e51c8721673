// Forms, labels and bevels of the class library: a top-level window described by its
// layout (caption, bounds, border, style, controls) and realised by a window backend.
//
// The backend is chosen by SetFormWindowFactory: the Qt backend installs real windows
// (qt/QtProgressWindow.cpp); tests install a recording one. Tests replace this. With no
// factory installed a form gets a window that only keeps its state (visible or not) and
// never fails, so code that shows forms runs anywhere.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Classes.h"

// Border icons, combined as bits.
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = unsigned;

enum TFormBorderStyle : unsigned char { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : unsigned char { fsNormal, fsStayOnTop };
enum TPosition : unsigned char { poDesigned, poScreenCenter };
enum TBevelShape : unsigned char { bsBox, bsFrame };

// Answers of the non-client hit test (WM_NCHITTEST).
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTLEFT = 10;
constexpr int HTRIGHT = 11;
constexpr int HTTOP = 12;
constexpr int HTTOPLEFT = 13;
constexpr int HTTOPRIGHT = 14;
constexpr int HTBOTTOM = 15;
constexpr int HTBOTTOMLEFT = 16;
constexpr int HTBOTTOMRIGHT = 17;

class TForm;

// A control placed on a form, in pixels at the form's design resolution.
class TControl {
 public:
  TControl(TForm& parent, std::string name, TRect bounds) : parent_(parent), name_(std::move(name)), bounds_(bounds) {}
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  TForm& Parent() const { return parent_; }
  const std::string& Name() const { return name_; }
  const TRect& BoundsRect() const { return bounds_; }
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width(); }
  int Height() const { return bounds_.Height(); }

 private:
  TForm& parent_;
  std::string name_;
  TRect bounds_;
};

// A text label; it sizes itself to its caption when the window shows it.
class TLabel : public TControl {
 public:
  TLabel(TForm& parent, std::string name, TRect bounds, std::string caption);
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);

 private:
  std::string caption_;
};

class TBevel : public TControl {
 public:
  TBevel(TForm& parent, std::string name, TRect bounds, TBevelShape shape)
      : TControl(parent, std::move(name), bounds), shape_(shape) {}
  TBevelShape Shape() const { return shape_; }

 private:
  TBevelShape shape_;
};

// What a form asks of the window system. Every call may throw.
class FormWindow {
 public:
  virtual ~FormWindow() = default;
  virtual void Show() = 0;
  // Hides the window; it may be shown again.
  virtual void Close() = 0;
  virtual bool Visible() const = 0;
  // Repaints at once, without waiting for a message loop.
  virtual void Update() = 0;
  virtual void CaptionChanged(const TLabel& label) = 0;
};

using FormWindowFactory = std::unique_ptr<FormWindow> (*)(TForm& form);
// Sets the factory that every later form uses for its window; nullptr restores the
// stateful do-nothing window. Tests replace this.
void SetFormWindowFactory(FormWindowFactory factory);

// The layout of a form as its designer set it: sizes in pixels at DesignPixelsPerInch.
struct TFormLayout {
  std::string Name;
  std::string Caption;
  TRect Bounds;  // outer size and designed position
  TBorderIcons BorderIcons = biSystemMenu | biMinimize | biMaximize;
  TFormBorderStyle BorderStyle = bsSizeable;
  TFormStyle FormStyle = fsNormal;
  TPosition Position = poDesigned;
  std::string FontName = "MS Sans Serif";
  int FontHeight = -11;  // negative: character height in pixels
  int DesignPixelsPerInch = 96;
};

// The client area of the designed window at DesignPixelsPerInch, at the origin: the
// outer size less the frame and caption of the system it was designed on (a 4-pixel
// sizing frame or a 3-pixel fixed one; a 17-pixel small caption for tool windows, 23
// pixels otherwise). Window backends scale this rather than the outer size and let the
// window system put its own frame, at the DPI it runs at, around it.
TRect DesignClientRect(const TFormLayout& layout);

// A top-level window. Its window is made by the installed factory once the derived
// class has placed its controls (CreateWindow). The application object owns forms
// created with it as owner.
class TForm : public TComponent {
 public:
  TForm(TComponent* owner, TFormLayout layout);
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  const TFormLayout& Layout() const { return layout_; }
  const std::vector<TControl*>& Controls() const { return controls_; }

  void Show();
  void Close();
  bool Visible() const;
  void Update();

  // The non-client hit test: receives the answer of the system's own test and returns
  // the answer the window gives. The default passes it on unchanged.
  virtual int WMNCHitTest(int inherited) const { return inherited; }

  // Called by labels when their caption changes.
  void LabelChanged(const TLabel& label);

 protected:
  // Registers a control the derived class owns; in the order of declaration.
  void AddControl(TControl& control) { controls_.push_back(&control); }
  // Makes the window once the controls are in place.
  void CreateHandle();

 private:
  FormWindow& Window() const;

  TFormLayout layout_;
  std::vector<TControl*> controls_;
  std::unique_ptr<FormWindow> window_;
};

// The application object: owner of forms that nobody else frees. It is never destroyed
// by itself; the platform's shut-down frees the forms it still owns.
class TApplication : public TComponent {
 public:
  TApplication() : TComponent(nullptr) {}
  // Frees every form still owned, newest first.
  void DestroyForms();

 private:
  friend class TForm;
  std::vector<TForm*> forms_;
};

TApplication& Application();
