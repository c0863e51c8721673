// The progress window of the line printer as a real Qt window (offscreen).
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include "QtLinePrintEnvironment.h"
#include "lineprint/LinePrint.h"
#include "lineprint/PrintProg.h"
#include "platform/qt/QtFormWindow.h"
#include "platform/testing/RecordingDevice.h"

namespace {

// Registered during static initialisation; gtest takes ownership of the environment and sets it up
// before any test in this binary runs.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtLinePrintEnvironment);

// Looks the label up by its object name among the window's children. A missing label yields a text
// that names it, so the comparison fails with a readable value instead of dereferencing null.
QString LabelText(const TPrintProgressForm& form, const char* name) {
  const auto* label = QtWidgetOf(form)->findChild<QLabel*>(name);
  return label ? label->text() : QString("(no label %1)").arg(name);
}

TEST(QtProgressWindowTest, ShownWhilePrintingAndGoneAfterwards) {
  InstallRecordingDevice();
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  lp.SetTitle("Quarterly");
  lp.BeginDoc();
  ASSERT_NE(lp.ProgressForm(), nullptr);
  // A QPointer turns null when its QWidget is deleted, so it can still be checked after EndDoc has
  // freed the form.
  QPointer<QWidget> widget = QtWidgetOf(*lp.ProgressForm());
  ASSERT_FALSE(widget.isNull());
  EXPECT_TRUE(widget->isVisible());
  EXPECT_EQ(widget->windowTitle(), "Print Progress");
  EXPECT_EQ(widget->minimumSize(), widget->maximumSize());  // not resizable
  EXPECT_EQ(LabelText(*lp.ProgressForm(), "lblStatus"), "Currently Printing");
  EXPECT_EQ(LabelText(*lp.ProgressForm(), "lblTitle"), "Quarterly");
  EXPECT_EQ(LabelText(*lp.ProgressForm(), "lblPageNumDesc"), "Page Number:");
  EXPECT_EQ(LabelText(*lp.ProgressForm(), "lblPageNumber"), "1");
  lp.NewPage();
  EXPECT_EQ(LabelText(*lp.ProgressForm(), "lblPageNumber"), "2");
  lp.EndDoc();
  EXPECT_EQ(lp.ProgressForm(), nullptr);
  EXPECT_TRUE(widget.isNull());
  FreePrinter();
}

}  // namespace
