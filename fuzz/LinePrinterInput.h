// Turns the head of a fuzz input into a printer and a line printer set up from it:
// page size, character width, margins (any float, NaN and infinities included), word
// wrap, tab size, alignment and measure unit. The rest of the input is left for the
// target's text.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>

#include "lineprint/LinePrint.h"
#include "platform/testing/RecordingDevice.h"

struct LinePrinterUnderTest {
  RecordingDevice* device = nullptr;
  std::unique_ptr<TLinePrinter> printer;
};

inline LinePrinterUnderTest MakeLinePrinter(FuzzedDataProvider& input) {
  RecordingDeviceConfig config;
  config.page_width = input.ConsumeIntegralInRange(0, 3000);
  config.page_height = input.ConsumeIntegralInRange(0, 3000);
  config.char_width = input.ConsumeIntegralInRange(0, 400);
  config.metrics.tmHeight = input.ConsumeIntegralInRange(-10, 400);
  LinePrinterUnderTest made;
  made.device = &InstallRecordingDevice(config);
  made.printer = std::make_unique<TLinePrinter>(nullptr);
  TLinePrinter& lp = *made.printer;
  if (input.ConsumeBool()) lp.SetMeasureUnit(muMillimeters);
  lp.SetMarginLeft(input.ConsumeFloatingPoint<float>());
  lp.SetMarginRight(input.ConsumeFloatingPoint<float>());
  lp.SetMarginTop(input.ConsumeFloatingPoint<float>());
  lp.SetMarginBottom(input.ConsumeFloatingPoint<float>());
  lp.SetWordWrap(input.ConsumeBool());
  lp.SetTabSize(input.ConsumeIntegralInRange(-2, 17));
  lp.SetAlignment(static_cast<TAlignment>(input.ConsumeIntegralInRange(0, 2)));
  return made;
}

// Every text the device drew, in order, across all pages of all documents.
inline std::vector<RecordingDevice::Text> DrawnTexts(const RecordingDevice& device) {
  std::vector<RecordingDevice::Text> texts;
  for (const auto& document : device.Documents())
    for (const auto& page : document.pages) texts.insert(texts.end(), page.texts.begin(), page.texts.end());
  return texts;
}
