// What a job left on the recording device: its one document, ended as a job ends it.
#pragma once

#include <gtest/gtest.h>

#include "platform/Printers.h"
#include "platform/testing/RecordingDevice.h"

inline const RecordingDevice::Document& OnlyDocument(const RecordingDevice& device) {
  EXPECT_EQ(device.Documents().size(), 1u);
  return device.Documents().front();
}

// The job's document is ended, titled "Varnholt", in the job's orientation, and the
// printer object no longer prints.
inline void ExpectEndedVarnholt(const RecordingDevice& device, TPrinterOrientation orientation) {
  const auto& document = OnlyDocument(device);
  EXPECT_TRUE(document.ended);
  EXPECT_EQ(document.title, "Varnholt");
  EXPECT_EQ(document.orientation, orientation);
  EXPECT_FALSE(Printer().Printing());
}
