// The portable forms: the window seam, its stateful default and the application
// object's ownership of forms.
#include <gtest/gtest.h>

#include "platform/Forms.h"
#include "platform/testing/RecordingForms.h"

namespace {

class SampleForm : public TForm {
 public:
  // Adds the label and creates the handle in the constructor, so a backend installed beforehand
  // gets one window for each form.
  explicit SampleForm(TComponent* owner)
      : TForm(owner, TFormLayout{"SampleForm", "Sample", TRect{0, 0, 100, 50}}),
        label(*this, "lblText", TRect{1, 2, 30, 15}, "initial") {
    AddControl(label);
    CreateHandle();
  }
  TLabel label;
};

class FormsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Frees forms the application still owns and removes the recording backend, so the next test
    // starts with none.
    Application().DestroyForms();
    SetFormWindowFactory(nullptr);
    ClearRecordedWindows();
  }
};

// With no window factory installed, Show, Close and caption changes still update the form's own
// state.
TEST_F(FormsTest, WithoutABackendAFormOnlyKeepsItsState) {
  SampleForm form(nullptr);
  EXPECT_FALSE(form.Visible());
  form.Show();
  form.Update();
  form.label.SetCaption("changed");
  EXPECT_TRUE(form.Visible());
  form.Close();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(form.label.Caption(), "changed");
}

TEST_F(FormsTest, TheInstalledBackendSeesEveryCall) {
  InstallRecordingFormWindows();
  SampleForm form(nullptr);
  form.Show();
  form.label.SetCaption("changed");
  form.label.SetCaption("changed");  // unchanged: no call
  form.Update();
  form.Close();
  ASSERT_EQ(RecordedWindows().size(), 1u);
  EXPECT_EQ(RecordedWindows()[0]->form_name, "SampleForm");
  EXPECT_EQ(RecordedWindows()[0]->log,
            (std::vector<std::string>{"Show", "Caption lblText=changed", "Update", "Close"}));
}

TEST_F(FormsTest, ApplicationFreesTheFormsItOwns) {
  InstallRecordingFormWindows();
  // Owned by the application and never deleted here; DestroyForms must free it.
  new SampleForm(&Application());
  SampleForm* freed_early = new SampleForm(&Application());
  delete freed_early;  // unregisters itself
  SampleForm unowned(nullptr);
  Application().DestroyForms();
  // Windows come in creation order: the owned form, the one deleted early, and the unowned form,
  // alive until it leaves scope.
  ASSERT_EQ(RecordedWindows().size(), 3u);
  EXPECT_FALSE(RecordedWindows()[0]->alive);
  EXPECT_FALSE(RecordedWindows()[1]->alive);
  EXPECT_TRUE(RecordedWindows()[2]->alive);
}

TEST_F(FormsTest, DefaultHitTestPassesTheAnswerOn) {
  SampleForm form(nullptr);
  EXPECT_EQ(form.WMNCHitTest(HTBOTTOMRIGHT), HTBOTTOMRIGHT);
}

}  // namespace
