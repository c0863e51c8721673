// A print dialog that answers from a script instead of a person. Each Execute records
// what the dialog opened with, then works through the answers in order: a Raise step
// throws from inside the dialog's event handling (handled as the application object
// handles it, through ApplicationHandleException, after which the dialog goes on), a
// Confirm step makes its printer and copies the printer object's and returns true, a
// Cancel step returns false. An exhausted script cancels.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

struct PrintDialogAnswer {
  enum class Kind { Confirm, Cancel, Raise };
  Kind kind = Kind::Cancel;
  std::optional<int> printer;  // empty: keep the printer the dialog opened on
  std::optional<int> copies;   // empty: keep the copy count the dialog opened with
  std::function<void()> raise;

  static PrintDialogAnswer Confirm(std::optional<int> printer = {}, std::optional<int> copies = {}) {
    return {Kind::Confirm, printer, copies, {}};
  }
  static PrintDialogAnswer Cancel() { return {}; }
  static PrintDialogAnswer Raise(std::function<void()> raise) { return {Kind::Raise, {}, {}, std::move(raise)}; }
};

// What the dialog showed when it opened. printer_index and copies are -1 when the
// printer object could not tell (no printer at all).
struct PrintDialogShown {
  TPrintDialogOptions options;
  bool collate;
  int printer_index;
  int copies;
};

class ScriptedPrintDialog final : public PrintDialogBackend {
 public:
  explicit ScriptedPrintDialog(std::vector<PrintDialogAnswer> answers) : answers_(std::move(answers)) {}
  bool Execute(TPrintDialog& dialog) override;
  const std::vector<PrintDialogShown>& Shown() const { return shown_; }

 private:
  std::vector<PrintDialogAnswer> answers_;
  std::size_t next_ = 0;
  std::vector<PrintDialogShown> shown_;
};

// Installs a scripted dialog as the print dialog backend; the reference stays valid
// until another backend is installed.
ScriptedPrintDialog& InstallScriptedPrintDialog(std::vector<PrintDialogAnswer> answers);
