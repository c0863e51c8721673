#include "platform/qt/QtQueuePaper.h"

#include <cups/cups.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/qt/QtApplication.h"

namespace {

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Qt's CUPS support installs a password callback of its own when it starts, a dialog
// that waits for an answer: an unattended run has nobody to give one, and would hang on
// the first queue that asks. It is started here, and the callback put back to none
// (as the printing module's own requests have it), before a queue is asked anything.
void StartPrintSupportWithoutPasswords() {
  static bool started = false;
  if (started) return;
  started = true;
  (void)QPrinterInfo::defaultPrinterName();
  cupsSetPasswordCB2(NoPassword, nullptr);
}

TRect ToRect(const QRect& rect) { return TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()}; }

class QtQueuePaper final : public QueuePaper {
 public:
  explicit QtQueuePaper(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}

  void SetOrientation(TPrinterOrientation orientation) override {
    printer_->setPageOrientation(orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  }

  PageSheet Sheet() override {
    const int dpi = printer_->resolution();
    const QPageLayout layout = printer_->pageLayout();
    const QRectF points = layout.fullRect(QPageLayout::Point);
    PageSheet sheet;
    sheet.dpi = dpi;
    sheet.paper = ToRect(layout.fullRectPixels(dpi));
    sheet.printable = ToRect(layout.paintRectPixels(dpi));
    sheet.width_points = points.width();
    sheet.height_points = points.height();
    return sheet;
  }

  std::string MediaKey() override { return printer_->pageLayout().pageSize().key().toStdString(); }

  bool Landscape() override { return printer_->pageLayout().orientation() == QPageLayout::Landscape; }

 private:
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace

std::unique_ptr<QueuePaper> OpenQtQueuePaper(const std::string& queue, int dpi) {
  RequireQtApplication();
  StartPrintSupportWithoutPasswords();
  const QString name = QString::fromStdString(queue);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setPrinterName(name);
  if (!printer->isValid()) return nullptr;
  printer->setResolution(dpi);
  // Qt keeps its own default paper; the queue's own default is what users expect.
  const QPageSize paper = QPrinterInfo::printerInfo(name).defaultPageSize();
  if (paper.isValid()) printer->setPageSize(paper);
  printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);  // clamps to the minimum
  return std::make_unique<QtQueuePaper>(std::move(printer));
}
