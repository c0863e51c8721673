// The Qt backend for line printer tests: the Qt backend tests' offscreen application,
// private HOME (where "Print to PDF" writes) and C locale, plus real progress windows.
#pragma once

#include "platform/Forms.h"
#include "support/QtTestEnvironment.h"

class QtLinePrintEnvironment : public qt_test::QtEnvironment {
 public:
  static std::filesystem::path& Home() { return qt_test::Home(); }

  void SetUp() override {
    qt_test::QtEnvironment::SetUp();
    InstallQtProgressWindow();
  }
  void TearDown() override {
    Application().DestroyForms();
    qt_test::QtEnvironment::TearDown();
  }
};

