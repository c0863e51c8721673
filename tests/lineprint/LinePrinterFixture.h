// Shared set-up for the line printer tests: a recording printer with the fixtures the
// tests use (300 dpi, 25 device units per character) and helpers to shape the text area.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lineprint/LinePrint.h"
#include "platform/Forms.h"
#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"

// A 300 dpi page whose printable area is width x height, with 75-pixel strips around it.
inline RecordingDeviceConfig PageConfig(int width, int height) {
  RecordingDeviceConfig config;
  config.page_width = width;
  config.page_height = height;
  config.physical_width = width + 150;
  config.physical_height = height + 150;
  return config;
}

inline RecordingDeviceConfig NoPrinterConfig() {
  RecordingDeviceConfig config;
  config.default_printer = -1;
  return config;
}

class LinePrinterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetFormWindowFactory(nullptr);
    FreePrinter();
  }

  RecordingDevice& Install(RecordingDeviceConfig config = {}) {
    device_ = &InstallRecordingDevice(std::move(config));
    return *device_;
  }

  // Margins that put the text area at (left, top) on the canvas, leaving right and
  // bottom device units inside the far strips.
  static void SetTextArea(TLinePrinter& lp, int left, int top, int right, int bottom) {
    lp.SetMarginLeft(lp.PhysicalOffsetX() + lp.DeviceToHorz(left));
    lp.SetMarginTop(lp.PhysicalOffsetY() + lp.DeviceToVert(top));
    lp.SetMarginRight(lp.UnprintableRight() + lp.DeviceToHorz(right));
    lp.SetMarginBottom(lp.UnprintableBottom() + lp.DeviceToVert(bottom));
  }

  // The texts drawn on every page of the last document, page by page.
  std::vector<std::vector<RecordingDevice::Text>> PagesOfTexts() const {
    std::vector<std::vector<RecordingDevice::Text>> pages;
    for (const auto& page : device_->Documents().back().pages) pages.push_back(page.texts);
    return pages;
  }

  // Every text drawn in the last document, in order.
  std::vector<RecordingDevice::Text> AllTexts() const {
    std::vector<RecordingDevice::Text> all;
    for (const auto& page : device_->Documents().back().pages) all.insert(all.end(), page.texts.begin(), page.texts.end());
    return all;
  }

  std::vector<std::string> AllTextStrings() const {
    std::vector<std::string> out;
    for (const auto& t : AllTexts()) out.push_back(t.text);
    return out;
  }

  RecordingDevice* device_ = nullptr;
};
