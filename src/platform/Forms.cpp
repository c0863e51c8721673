/*
 * Realises forms through a pluggable window backend and keeps the application's list of the forms
 * it owns. A form owned by the application object registers itself on construction and unregisters
 * in its destructor, so DestroyForms can delete from the back until the list is empty. A form's
 * window is made on CreateHandle, or lazily on first Show, Close, Visible or Update, from the
 * factory installed at that moment, with a state-only window when there is none. Label caption
 * changes reach the window through the parent form.
 */
#include "platform/Forms.h"

#include <algorithm>

namespace {

// The window of a program without a window system: it remembers whether it is shown.
class StateOnlyWindow final : public FormWindow {
 public:
  void Show() override { visible_ = true; }
  void Close() override { visible_ = false; }
  bool Visible() const override { return visible_; }
  void Update() override {}
  void CaptionChanged(const TLabel&) override {}

 private:
  // A new window reports hidden until Show is called.
  bool visible_ = false;
};

// Read only when a window is made, so changing it affects only forms whose window is made
// afterwards.
FormWindowFactory g_factory = nullptr;

}  // namespace

void SetFormWindowFactory(FormWindowFactory factory) { g_factory = factory; }

TRect DesignClientRect(const TFormLayout& layout) {
  // bsSizeToolWin is both a tool window and sizing: a 4-pixel frame and a 17-pixel caption.
  const bool tool = layout.BorderStyle == bsToolWindow || layout.BorderStyle == bsSizeToolWin;
  const bool sizing = layout.BorderStyle == bsSizeable || layout.BorderStyle == bsSizeToolWin;
  const int frame = layout.BorderStyle == bsNone ? 0 : sizing ? 4 : 3;
  const int caption = layout.BorderStyle == bsNone ? 0 : tool ? 17 : 23;
  // Example: bsSizeable with 400x300 bounds gives 392x269 (300 - 8 - 23); bsNone keeps 400x300.
  return TRect{0, 0, layout.Bounds.Width() - 2 * frame, layout.Bounds.Height() - 2 * frame - caption};
}

TLabel::TLabel(TForm& parent, std::string name, TRect bounds, std::string caption)
    : TControl(parent, std::move(name), bounds), caption_(std::move(caption)) {}

void TLabel::SetCaption(const std::string& caption) {
  // An unchanged caption does not notify the form.
  if (caption_ == caption) return;
  caption_ = caption;
  Parent().LabelChanged(*this);
}

TForm::TForm(TComponent* owner, TFormLayout layout) : TComponent(owner), layout_(std::move(layout)) {
  // Only forms owned directly by the application object are registered.
  if (owner == &Application()) Application().forms_.push_back(this);
}

TForm::~TForm() {
  auto& forms = Application().forms_;
  // Erase-remove works whether or not this form was registered.
  forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

void TForm::CreateHandle() {
  // The factory may return nullptr; the state-only window then stands in.
  window_ = g_factory ? g_factory(*this) : nullptr;
  if (!window_) window_ = std::make_unique<StateOnlyWindow>();
}

FormWindow& TForm::Window() const {
  // A form whose derived class never made its window still behaves as one.
  if (!window_) const_cast<TForm*>(this)->CreateHandle();
  return *window_;
}

void TForm::Show() { Window().Show(); }
void TForm::Close() { Window().Close(); }
bool TForm::Visible() const { return Window().Visible(); }
void TForm::Update() { Window().Update(); }

void TForm::LabelChanged(const TLabel& label) {
  // A form without a window yet ignores the change rather than making one.
  if (window_) window_->CaptionChanged(label);
}

// Each delete shrinks forms_ through the destructor, so the loop ends with the list empty.
void TApplication::DestroyForms() {
  while (!forms_.empty()) delete forms_.back();  // the destructor unregisters the form
}

TApplication& Application() {
  // Never destroyed: forms may outlive every static object of the program.
  static TApplication* application = new TApplication();
  return *application;
}
