/*
 * Builds the print progress window from a fixed layout and five controls, then creates its handle.
 * It also refuses sizing by turning the frame's hit-test answers into HTNOWHERE.
 */
#include "lineprint/PrintProg.h"

namespace {

// Converts a width and height into the right and bottom edges that TRect holds.
TRect Bounds(int left, int top, int width, int height) { return TRect{left, top, left + width, top + height}; }

}  // namespace

TFormLayout PrintProgressFormLayout() {
  TFormLayout layout;
  layout.Name = "PrintProgressForm";
  layout.Caption = "Print Progress";
  layout.Bounds = Bounds(200, 111, 293, 111);
  layout.BorderIcons = 0;
  layout.BorderStyle = bsSizeToolWin;
  layout.FormStyle = fsStayOnTop;
  layout.Position = poScreenCenter;
  layout.FontName = "MS Sans Serif";
  layout.FontHeight = -11;
  layout.DesignPixelsPerInch = 96;
  return layout;
}

TPrintProgressForm::TPrintProgressForm(TComponent* owner)
    : TForm(owner, PrintProgressFormLayout()),
      Bevel(*this, "Bevel", Bounds(4, 4, 277, 77), bsFrame),
      lblStatus(*this, "lblStatus", Bounds(12, 16, 40, 13), "lblStatus"),
      lblTitle(*this, "lblTitle", Bounds(12, 36, 30, 13), "lblTitle"),
      lblPageNumDesc(*this, "lblPageNumDesc", Bounds(12, 56, 68, 13), "Page Number:"),
      lblPageNumber(*this, "lblPageNumber", Bounds(92, 56, 72, 13), "lblPageNumber") {
  AddControl(Bevel);
  AddControl(lblStatus);
  AddControl(lblTitle);
  AddControl(lblPageNumDesc);
  AddControl(lblPageNumber);
  // The handle is created only after every control has been added to the form.
  CreateHandle();
}

int TPrintProgressForm::WMNCHitTest(int inherited) const {
  // The sizing codes are taken as the contiguous range HTLEFT through HTBOTTOMRIGHT.
  const bool sizing_frame = inherited >= HTLEFT && inherited <= HTBOTTOMRIGHT;
  return sizing_frame ? HTNOWHERE : inherited;
}
