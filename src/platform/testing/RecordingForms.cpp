/*
 * Stands in for the toolkit's form windows in tests. Once the factory is installed, each form gets
 * a window that writes its calls into a shared record, and that record is also kept in a global
 * list. The record outlives the window, so a test can still read the counts, the log and the alive
 * flag after the form frees the window.
 */
#include "platform/testing/RecordingForms.h"

namespace {

std::vector<std::shared_ptr<RecordedWindow>> g_windows;

class RecordingWindow final : public FormWindow {
 public:
  explicit RecordingWindow(std::shared_ptr<RecordedWindow> record) : record_(std::move(record)) {}
  ~RecordingWindow() override { record_->alive = false; }

  void Show() override {
    record_->visible = true;
    ++record_->shows;
    record_->log.push_back("Show");
  }
  void Close() override {
    record_->visible = false;
    ++record_->closes;
    record_->log.push_back("Close");
  }
  bool Visible() const override { return record_->visible; }
  void Update() override {
    ++record_->updates;
    record_->log.push_back("Update");
  }
  void CaptionChanged(const TLabel& label) override {
    record_->log.push_back("Caption " + label.Name() + "=" + label.Caption());
  }

 private:
  std::shared_ptr<RecordedWindow> record_;
};

std::unique_ptr<FormWindow> MakeRecordingWindow(TForm& form) {
  auto record = std::make_shared<RecordedWindow>();
  record->form_name = form.Layout().Name;
  g_windows.push_back(record);
  return std::make_unique<RecordingWindow>(record);
}

}  // namespace

void InstallRecordingFormWindows() { SetFormWindowFactory(MakeRecordingWindow); }

// Clearing drops only the list's share; a live window keeps its own record.
void ClearRecordedWindows() { g_windows.clear(); }

const std::vector<std::shared_ptr<RecordedWindow>>& RecordedWindows() { return g_windows; }
