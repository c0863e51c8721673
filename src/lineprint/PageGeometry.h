// One reading of the printer's page for the line printer: resolutions, paper, strips
// and printable area, and the lengths, clamped margins and text area derived from them.
//
// Each device value is asked of the printer at most once, when first needed, and a
// failure gives that quantity's fixed fallback (300 pixels per inch for the
// resolutions). Make a new PageGeometry for every question: nothing is kept from one to
// the next, so a change of printer, paper or orientation shows at once.
#pragma once

#include "lineprint/Units.h"
#include "platform/PrintDevice.h"

class PageGeometry {
 public:
  explicit PageGeometry(TMeasureUnit unit) : unit_(unit) {}

  int HorzToDevice(float value) const { return ToDevice(value, resolution_x_); }
  int VertToDevice(float value) const { return ToDevice(value, resolution_y_); }
  float DeviceToHorz(int value) const { return FromDevice(value, resolution_x_); }
  float DeviceToVert(int value) const { return FromDevice(value, resolution_y_); }

  float PageWidthUnits() const;
  float PageHeightUnits() const;
  float PhysicalWidthUnits() const;
  float PhysicalHeightUnits() const;
  float PhysicalOffsetX() const;
  float PhysicalOffsetY() const;
  float UnprintableRight() const;
  float UnprintableBottom() const;

  // The stored margins as read: between the strip on their side and the far edge of
  // the printable area.
  float MarginLeft(float stored) const;
  float MarginTop(float stored) const;
  float MarginRight(float stored) const;
  float MarginBottom(float stored) const;

  int LeftOffset(float stored_left) const;
  int TopOffset(float stored_top) const;
  int RightOffset(float stored_right) const;
  int BottomOffset(float stored_bottom) const;
  int PrintableWidth(float stored_left, float stored_right) const;
  int PrintableHeight(float stored_top, float stored_bottom) const;

 private:
  // A device capability, asked on first use.
  class Reading {
   public:
    explicit Reading(int index) : index_(index) {}
    // False when the printer cannot be asked.
    bool Get(int& value) const;

   private:
    int index_;
    mutable bool asked_ = false, ok_ = false;
    mutable int value_ = 0;
  };

  // A length in the measure unit, worked out on first use: the margins and offsets ask
  // for the same few lengths many times over.
  struct Length {
    mutable bool known = false;
    mutable float value = 0;
  };

  int ToDevice(float value, const Reading& resolution) const;
  float FromDevice(int value, const Reading& resolution) const;
  float Quantity(Length& length, const Reading& device_value, const Reading& resolution, float inches,
                 float millimetres) const;

  TMeasureUnit unit_;
  Reading resolution_x_{LOGPIXELSX}, resolution_y_{LOGPIXELSY};
  Reading page_width_{HORZRES}, page_height_{VERTRES};
  Reading physical_width_{PHYSICALWIDTH}, physical_height_{PHYSICALHEIGHT};
  Reading offset_x_{PHYSICALOFFSETX}, offset_y_{PHYSICALOFFSETY};
  mutable Length page_width_units_, page_height_units_, physical_width_units_, physical_height_units_;
  mutable Length offset_x_units_, offset_y_units_;
};
