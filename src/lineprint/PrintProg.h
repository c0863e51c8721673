// TPrintProgressForm: the small stay-on-top tool window that shows, while a line
// printer prints, its status, the document title and the page number. TLinePrinter
// creates, fills and frees it (UpdateProgress).
#pragma once

#include "platform/Forms.h"

class TPrintProgressForm : public TForm {
 public:
  // The window as designed: 293 x 111 pixels at 96 pixels per inch, "Print Progress",
  // a framed box and four labels, centred on the screen when shown.
  explicit TPrintProgressForm(TComponent* owner);

  // Passes every answer except the eight sizing-frame codes, which become HTNOWHERE:
  // the window moves by its caption but cannot be resized.
  int WMNCHitTest(int inherited) const override;

  TBevel Bevel;
  TLabel lblStatus;
  TLabel lblTitle;
  TLabel lblPageNumDesc;
  TLabel lblPageNumber;
};

// The form's design: position, size, caption, border, style and font.
TFormLayout PrintProgressFormLayout();
