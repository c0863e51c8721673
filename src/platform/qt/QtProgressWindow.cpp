// Real windows for the portable forms: a top-level QWidget laid out as the form's
// designer placed it, scaled from the design resolution to the screen's.
#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <map>
#include <memory>

#include "platform/Forms.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackends.h"
#include "platform/qt/QtFormWindow.h"

namespace {

constexpr int kSizingCodes[] = {HTLEFT, HTRIGHT, HTTOP, HTTOPLEFT, HTTOPRIGHT, HTBOTTOM, HTBOTTOMLEFT, HTBOTTOMRIGHT};

// A form that answers every sizing-frame hit test with "nowhere" cannot be resized:
// on Linux the window manager owns the frame, so the window is given a fixed size.
bool Resizable(const TForm& form) {
  for (int code : kSizingCodes)
    if (form.WMNCHitTest(code) != HTNOWHERE) return true;
  return false;
}

Qt::WindowFlags FlagsOf(const TFormLayout& layout) {
  const bool tool = layout.BorderStyle == bsToolWindow || layout.BorderStyle == bsSizeToolWin;
  Qt::WindowFlags flags = (tool ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint;
  if (layout.BorderStyle != bsNone) flags |= Qt::WindowTitleHint;
  if (layout.FormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  if (layout.BorderIcons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (layout.BorderIcons & biMinimize) flags |= Qt::WindowMinimizeButtonHint;
  if (layout.BorderIcons & biMaximize) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

// The designed outer size includes the caption and the frame; Qt places the client
// area, so it is given the designed client area.
QSize ClientSize(const TFormLayout& layout) {
  const TRect client = DesignClientRect(layout);
  return QSize(client.Width(), client.Height());
}

class QtFormWindow;
std::map<const TForm*, QtFormWindow*>& Windows() {
  static auto* windows = new std::map<const TForm*, QtFormWindow*>();
  return *windows;
}

class QtFormWindow final : public FormWindow {
 public:
  explicit QtFormWindow(TForm& form) : form_(form), widget_(new QWidget(nullptr, FlagsOf(form.Layout()))) {
    const TFormLayout& layout = form.Layout();
    const QScreen* screen = QGuiApplication::primaryScreen();
    scale_ = screen ? screen->logicalDotsPerInch() / layout.DesignPixelsPerInch : 1.0;
    widget_->setObjectName(QString::fromStdString(layout.Name));
    widget_->setWindowTitle(AnsiToQString(layout.Caption));
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    QFont font(QString::fromStdString(layout.FontName));
    font.setPixelSize(std::max(1, Scaled(std::abs(layout.FontHeight))));
    widget_->setFont(font);
    for (TControl* control : form.Controls()) Place(*control);
    const QSize client = ClientSize(layout);
    const QSize size(Scaled(client.width()), Scaled(client.height()));
    if (Resizable(form))
      widget_->resize(size);
    else
      widget_->setFixedSize(size);
    widget_->move(Scaled(layout.Bounds.Left), Scaled(layout.Bounds.Top));
    Windows()[&form] = this;
  }

  ~QtFormWindow() override {
    Windows().erase(&form_);
    // Once the application object is gone no widget may be touched any more.
    if (QCoreApplication::instance() && widget_) delete widget_.data();
  }

  // Centred before showing, then again once the frame around it is known.
  void Show() override {
    const bool centred = form_.Layout().Position == poScreenCenter;
    if (centred) Centre();
    widget_->show();
    if (centred) Centre();
    // A widget paints only once the window system's expose event has told it that it
    // is on the screen, and no event loop runs while a document prints to handle that
    // event: the window stayed an unpainted rectangle. It is told here instead, so that
    // Update paints at once (the program runs nothing else meanwhile).
    widget_->setAttribute(Qt::WA_Mapped);
  }
  void Close() override { widget_->close(); }
  bool Visible() const override { return widget_ && widget_->isVisible(); }
  // Paints the window and everything on it now and sends it to the screen.
  void Update() override { widget_->repaint(); }

  void CaptionChanged(const TLabel& label) override {
    auto* shown = widget_->findChild<QLabel*>(QString::fromStdString(label.Name()));
    if (!shown) return;
    shown->setText(AnsiToQString(label.Caption()));
    shown->adjustSize();  // labels size themselves to their text
  }

  QWidget* Widget() const { return widget_.data(); }

 private:
  int Scaled(int pixels) const { return static_cast<int>(std::lround(pixels * scale_)); }

  QRect ScaledRect(const TRect& r) const {
    return QRect(Scaled(r.Left), Scaled(r.Top), Scaled(r.Width()), Scaled(r.Height()));
  }

  void Place(const TControl& control) {
    QWidget* shown = nullptr;
    if (const auto* label = dynamic_cast<const TLabel*>(&control)) {
      auto* q = new QLabel(AnsiToQString(label->Caption()), widget_);
      q->setGeometry(ScaledRect(label->BoundsRect()));
      q->adjustSize();
      shown = q;
    } else if (const auto* bevel = dynamic_cast<const TBevel*>(&control)) {
      auto* q = new QFrame(widget_);
      q->setFrameShape(bevel->Shape() == bsFrame ? QFrame::Box : QFrame::Panel);
      q->setFrameShadow(QFrame::Sunken);
      q->setGeometry(ScaledRect(bevel->BoundsRect()));
      q->lower();
      shown = q;
    }
    if (shown) shown->setObjectName(QString::fromStdString(control.Name()));
  }

  void Centre() {
    const QScreen* screen = widget_->screen() ? widget_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = widget_->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    widget_->move(frame.topLeft());
  }

  TForm& form_;
  QPointer<QWidget> widget_;
  double scale_ = 1.0;
};

}  // namespace

std::unique_ptr<FormWindow> MakeQtFormWindow(TForm& form) {
  RequireQtApplication();
  // Without an application object there is nothing to show windows with; the form
  // then keeps its state only.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  return std::make_unique<QtFormWindow>(form);
}

void InstallQtProgressWindow() { SetFormWindowFactory(MakeQtFormWindow); }

QWidget* QtWidgetOf(const TForm& form) {
  const auto it = Windows().find(&form);
  return it == Windows().end() ? nullptr : it->second->Widget();
}
