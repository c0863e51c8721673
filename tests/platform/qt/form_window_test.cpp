// Qt windows behind the portable forms, under the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include "platform/Forms.h"
#include "platform/qt/QtBackends.h"
#include "platform/qt/QtFormWindow.h"

namespace {

// A stay-on-top tool window with a title bar only, centred on the screen, used by FixedForm unless
// another layout is given.
TFormLayout ToolLayout() {
  TFormLayout layout;
  layout.Name = "ToolForm";
  // In the Windows ANSI code page, byte 0x80 is the euro sign, and the caption test expects it as
  // U+20AC.
  layout.Caption = "Tool \x80";  // ANSI bytes: the euro sign
  layout.Bounds = TRect{200, 111, 493, 222};
  // No border icons, so the window gets no system menu and no close, minimise or maximise buttons.
  layout.BorderIcons = 0;
  layout.BorderStyle = bsSizeToolWin;
  layout.FormStyle = fsStayOnTop;
  layout.Position = poScreenCenter;
  return layout;
}

// A form that cannot be resized: every sizing-frame hit answers "nowhere".
class FixedForm : public TForm {
 public:
  explicit FixedForm(TFormLayout layout = ToolLayout())
      : TForm(nullptr, std::move(layout)), label(*this, "lblStatus", TRect{12, 16, 52, 29}, "lblStatus") {
    AddControl(label);
    // Creating the handle here makes the Qt widget exist as soon as the form is built, which
    // QtWidgetOf relies on.
    CreateHandle();
  }
  int WMNCHitTest(int inherited) const override {
    // The Win32 sizing-border hit codes lie between HTLEFT and HTBOTTOMRIGHT, so mapping that
    // range to HTNOWHERE removes every sizing edge while leaving caption and client hits alone.
    return inherited >= HTLEFT && inherited <= HTBOTTOMRIGHT ? HTNOWHERE : inherited;
  }
  TLabel label;
};

class PlainForm : public TForm {
 public:
  // Keeps the inherited hit test, so it serves as the resizable counterpart to FixedForm.
  PlainForm() : TForm(nullptr, TFormLayout{"PlainForm", "Plain", TRect{0, 0, 300, 200}}) { CreateHandle(); }
};

class QtFormWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The offscreen platform must be chosen before the QApplication is created, and an existing
    // application is reused rather than made twice.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "form-window-test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    InstallQtProgressWindow();
  }
  // Clears the form window factory that InstallQtProgressWindow set, so later suites do not build
  // Qt windows.
  static void TearDownTestSuite() { SetFormWindowFactory(nullptr); }
};

TEST_F(QtFormWindowTest, ToolWindowOnTopWithACaptionOnly) {
  FixedForm form;
  QWidget* widget = QtWidgetOf(form);
  ASSERT_NE(widget, nullptr);
  const Qt::WindowFlags flags = widget->windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                        Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(widget->windowTitle(), QString::fromUtf8("Tool \u20ac"));
}

TEST_F(QtFormWindowTest, SizeIsFixedWhenTheHitTestRefusesSizingAndScalesWithTheScreen) {
  FixedForm fixed;
  QWidget* widget = QtWidgetOf(fixed);
  const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
  EXPECT_EQ(widget->minimumSize(), widget->maximumSize());
  // The expected size is 285 × 86 at 96 dpi, scaled by logical dpi / 96; at 144 dpi the scale is
  // 1.5, giving 428 × 129 after rounding.
  EXPECT_EQ(widget->width(), static_cast<int>(std::lround(285 * scale)));
  EXPECT_EQ(widget->height(), static_cast<int>(std::lround(86 * scale)));
  PlainForm plain;
  // Without the refusing hit test, minimum and maximum sizes differ, so the window can be resized.
  EXPECT_NE(QtWidgetOf(plain)->minimumSize(), QtWidgetOf(plain)->maximumSize());
}

TEST_F(QtFormWindowTest, ShownCentredAndClosedAgain) {
  FixedForm form;
  QWidget* widget = QtWidgetOf(form);
  EXPECT_FALSE(form.Visible());
  form.Show();
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(widget->isVisible());
  const QPoint centre = widget->screen()->availableGeometry().center();
  // The frame's centre may sit up to 2 pixels from the centre of the available area, allowing for
  // rounding.
  EXPECT_LE((widget->frameGeometry().center() - centre).manhattanLength(), 2);
  form.Update();
  form.Close();
  EXPECT_FALSE(form.Visible());
}

TEST_F(QtFormWindowTest, LabelsFollowTheirCaptionAndSizeToIt) {
  FixedForm form;
  auto* label = QtWidgetOf(form)->findChild<QLabel*>("lblStatus");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "lblStatus");
  form.label.SetCaption("Currently Printing, a longer text");
  EXPECT_EQ(label->text(), "Currently Printing, a longer text");
  // Changing the caption both updates the text and resizes the label to its new size hint.
  EXPECT_EQ(label->width(), label->sizeHint().width());
}

TEST_F(QtFormWindowTest, FreeingTheFormRemovesItsWidget) {
  auto form = std::make_unique<FixedForm>();
  QPointer<QWidget> widget = QtWidgetOf(*form);
  form->Show();
  form.reset();
  // QPointer turns null once its widget is deleted, which shows that destroying the form deletes
  // its widget.
  EXPECT_TRUE(widget.isNull());
}

}  // namespace
