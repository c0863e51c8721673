#include "platform/win32/gdi/SystemPrintDialog.h"

#include "platform/win32/Win32Api.h"

#include <cstring>

#include "platform/Exceptions.h"
#include "platform/win32/gdi/GdiPrintDevice.h"

namespace {

// A movable block of global memory, as the dialog takes and returns its settings.
class GlobalBlock {
 public:
  explicit GlobalBlock(HGLOBAL handle = nullptr) : handle_(handle) {}
  ~GlobalBlock() {
    if (handle_) GlobalFree(handle_);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;

  static HGLOBAL Copy(const void* data, std::size_t size) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!handle) return nullptr;
    std::memcpy(GlobalLock(handle), data, size);
    GlobalUnlock(handle);
    return handle;
  }

  HGLOBAL& Handle() { return handle_; }

 private:
  HGLOBAL handle_;
};

// Names the printer the dialog opens on: a DEVNAMES block with the printer's name as
// the device, the spooler as the driver and no port.
HGLOBAL DeviceNames(const std::string& printer) {
  const std::string driver = "winspool";
  const std::size_t header = sizeof(DEVNAMES);
  std::string strings = driver + '\0' + printer + '\0' + '\0';
  std::string block(header, '\0');
  block += strings;
  auto* names = reinterpret_cast<DEVNAMES*>(block.data());
  names->wDriverOffset = static_cast<WORD>(header);
  names->wDeviceOffset = static_cast<WORD>(header + driver.size() + 1);
  names->wOutputOffset = static_cast<WORD>(header + driver.size() + 1 + printer.size());
  names->wDefault = 0;
  return GlobalBlock::Copy(block.data(), block.size());
}

// The dialog's flags for the options of the setup mode: what is not asked for is
// hidden, and the copy count travels in the device settings.
DWORD Flags(const TPrintDialog& dialog) {
  DWORD flags = PD_USEDEVMODECOPIESANDCOLLATE;
  if (!dialog.HasOption(poPrintToFile)) flags |= PD_HIDEPRINTTOFILE;
  if (dialog.HasOption(poDisablePrintToFile)) flags |= PD_DISABLEPRINTTOFILE;
  if (!dialog.HasOption(poPageNums)) flags |= PD_NOPAGENUMS;
  if (!dialog.HasOption(poSelection)) flags |= PD_NOSELECTION;
  if (dialog.HasOption(poHelp)) flags |= PD_SHOWHELP;
  if (!dialog.HasOption(poWarning)) flags |= PD_NOWARNING;
  if (dialog.Collate()) flags |= PD_COLLATE;
  return flags;
}

}  // namespace

std::optional<PrintDialogChoice> ShowSystemPrintDialog(const TPrintDialog& dialog, PrintDevice& device,
                                                       const std::string& current_printer) {
  GlobalBlock devmode, devnames;
  if (!current_printer.empty()) {
    devnames.Handle() = DeviceNames(current_printer);
    const auto* gdi = dynamic_cast<GdiPrintDevice*>(&device);
    if (gdi && !gdi->DeviceMode().empty())
      devmode.Handle() = GlobalBlock::Copy(gdi->DeviceMode().data(), gdi->DeviceMode().size());
  }

  PRINTDLGA request{};
  request.lStructSize = sizeof request;
  request.Flags = Flags(dialog);
  request.hDevMode = devmode.Handle();
  request.hDevNames = devnames.Handle();
  const BOOL confirmed = PrintDlgA(&request);
  // The dialog may have replaced both blocks; they are ours to free either way.
  devmode.Handle() = request.hDevMode;
  devnames.Handle() = request.hDevNames;
  if (!confirmed) {
    const DWORD error = CommDlgExtendedError();
    if (error == 0 || error == PDERR_NODEFAULTPRN || error == PDERR_NODEVICES) return std::nullopt;
    throw EPrinter("The print dialog cannot be shown (error " + std::to_string(error) + ")");
  }

  PrintDialogChoice choice;
  if (request.hDevNames) {
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(request.hDevNames));
    choice.printer = reinterpret_cast<const char*>(names) + names->wDeviceOffset;
    GlobalUnlock(request.hDevNames);
  }
  choice.copies = request.nCopies;
  if (request.hDevMode) {
    const auto* settings = static_cast<const DEVMODEA*>(GlobalLock(request.hDevMode));
    if (settings->dmFields & DM_COPIES) choice.copies = settings->dmCopies;
    GlobalUnlock(request.hDevMode);
  }
  return choice;
}
