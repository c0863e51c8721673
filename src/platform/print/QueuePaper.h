// The sheet of a CUPS queue as the toolkit's print support reads it from the queue's
// description (its default paper, the margins it cannot print, the resolution asked
// for), and the sheet of "Print to PDF" as this backend lays it out itself.
#pragma once

#include <string>

#include "platform/Classes.h"
#include "platform/PrintDevice.h"

// One side of paper in one orientation, in device pixels and points.
struct PageSheet {
  int dpi = 0;
  TRect paper;      // the whole sheet, at (0, 0)
  TRect printable;  // the part the printer can print on
  double width_points = 0, height_points = 0;
};

class QueuePaper {
 public:
  virtual ~QueuePaper() = default;
  virtual void SetOrientation(TPrinterOrientation orientation) = 0;
  virtual PageSheet Sheet() = 0;
  // The queue's name for the paper (a CUPS job's "media"), empty when it has none.
  virtual std::string MediaKey() = 0;
  virtual bool Landscape() = 0;
};
