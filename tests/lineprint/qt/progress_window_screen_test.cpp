// The progress window as the screen shows it, on an X server of the test's own (Xvfb)
// read back by another client (xwd), while a document prints and nothing processes
// events: the window used to stay an unpainted black rectangle for the whole document.
// Skipped, saying why, where Xvfb or xwd is missing or the server does not start.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/PdfReadback.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtBackends.h"
#include "lineprint/LinePrint.h"
#include "lineprint/PrintProg.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/qt/QtFormWindow.h"
#include "platform/testing/RecordingDevice.h"

namespace {

bool Installed(const char* program) { return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0; }

// True once the X server of display number `number` takes connections on its socket
// (Qt would abort the whole test on a server that does not answer); false after 10 s.
bool Listening(const std::string& number) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (answered) return true;
    usleep(100 * 1000);
  }
  return false;
}

// An Xvfb server on a display it picks itself (-displayfd), stopped with the tests.
class VirtualScreen : public ::testing::Environment {
 public:
  static const std::string& SkipReason() { return skip_reason_; }
  static const std::string& Display() { return display_; }

  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("xwd")) {
      skip_reason_ = "Xvfb and xwd are needed (packages xvfb and x11-apps; scripts/install-deps.sh installs them)";
      return;
    }
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return Fail("no pipe");
    server_ = fork();
    if (server_ == 0) {
      close(pipe_fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string fd = std::to_string(pipe_fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", nullptr);
      _exit(127);
    }
    close(pipe_fds[1]);
    // The server writes its display number and then a line end once it takes
    // connections.
    std::string number;
    char c = 0;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_fds[0]);
    if (server_ < 0 || number.empty() || c != '\n' || !Listening(number)) return Fail("Xvfb did not start");
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LC_ALL", "C", 1);
    InstallQtPlatform(argc_, argv_);
    InstallQtProgressWindow();
    RequireQtApplication();  // the backend starts Qt on first need; the test asks at once
    if (!HasDisplay()) Fail("Qt could not use the X server " + display_);
  }

  void TearDown() override {
    if (!display_.empty()) {
      Application().DestroyForms();
      ShutdownQtPlatform();
    }
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }

 private:
  void Fail(const std::string& why) { skip_reason_ = why; }

  static inline std::string skip_reason_, display_;
  pid_t server_ = -1;
  int argc_ = 1;
  char name_[16] = "kestrin-test";
  char* argv_[2] = {name_, nullptr};
};

const auto* const kScreen = ::testing::AddGlobalTestEnvironment(new VirtualScreen);

// The whole screen as another X client reads it: grey levels 0 (black) to 255.
struct Shot {
  int width = 0, height = 0;
  std::string grey;
  int At(int x, int y) const { return static_cast<unsigned char>(grey[static_cast<std::size_t>(y) * width + x]); }
};

std::uint32_t Card32(const std::string& data, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
  return value;
}

int Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = __builtin_ctz(mask);
  return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

// Reads the root window with xwd (a ZPixmap of 24 or 32 bits per pixel).
std::optional<Shot> TakeShot() {
  const std::string xwd = Shell("xwd -root -silent -display " + VirtualScreen::Display());
  if (xwd.size() < 100) return std::nullopt;
  const std::uint32_t header = Card32(xwd, 0), width = Card32(xwd, 16), height = Card32(xwd, 20),
                      lsb_first = Card32(xwd, 28) == 0, bits = Card32(xwd, 44), line = Card32(xwd, 48),
                      red = Card32(xwd, 56), green = Card32(xwd, 60), blue = Card32(xwd, 64), colours = Card32(xwd, 76);
  const std::size_t pixels = header + std::size_t{colours} * 12;
  if ((bits != 32 && bits != 24) || xwd.size() < pixels + std::size_t{line} * height) return std::nullopt;
  Shot shot{static_cast<int>(width), static_cast<int>(height), std::string(std::size_t{width} * height, '\0')};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = pixels + std::size_t{y} * line + std::size_t{x} * (bits / 8);
      std::uint32_t pixel = 0;
      for (std::uint32_t i = 0; i < bits / 8; ++i) {
        const std::uint32_t byte = static_cast<unsigned char>(xwd[at + i]);
        pixel |= lsb_first ? byte << (8 * i) : byte << (8 * (bits / 8 - 1 - i));
      }
      shot.grey[std::size_t{y} * width + x] =
          static_cast<char>((Channel(pixel, red) * 11 + Channel(pixel, green) * 16 + Channel(pixel, blue) * 5) / 32);
    }
  return shot;
}

// The pixels of a label of the progress window, as the screen shows them.
struct LabelPixels {
  std::string grey;
  int dark = 0;  // text pixels
};

LabelPixels PixelsOf(const Shot& shot, const TPrintProgressForm& form, const char* name) {
  const auto* label = QtWidgetOf(form)->findChild<QLabel*>(name);
  LabelPixels pixels;
  if (!label) return pixels;
  const QPoint origin = label->mapToGlobal(QPoint(0, 0));
  for (int y = origin.y(); y < origin.y() + label->height(); ++y)
    for (int x = origin.x(); x < origin.x() + label->width(); ++x) {
      const int grey = shot.At(x, y);
      pixels.grey += static_cast<char>(grey);
      pixels.dark += grey < 100;
    }
  return pixels;
}

// The form itself, away from every label: its light background colour.
int FormBackground(const Shot& shot, const TPrintProgressForm& form) {
  const QWidget* window = QtWidgetOf(form);
  const QPoint corner = window->mapToGlobal(QPoint(window->width() - 3, window->height() - 3));
  return shot.At(corner.x(), corner.y());
}

TEST(ProgressWindowOnScreen, EveryPageStartIsOnTheScreenAtOnce) {
  if (!VirtualScreen::SkipReason().empty()) GTEST_SKIP() << VirtualScreen::SkipReason();
  InstallRecordingDevice();
  TLinePrinter lp(nullptr);
  lp.SetShowProgress(true);
  lp.SetTitle("Quarterly");
  // Read at each page start, after the window has been updated and while the document
  // is still printing: nothing has handled an event since.
  std::vector<Shot> shots;
  lp.SetOnNewPage([&](TObject*) {
    if (std::optional<Shot> shot = TakeShot()) shots.push_back(std::move(*shot));
  });
  lp.BeginDoc();
  lp.SetTitle("Annual accounts and statements");
  lp.NewPage();
  ASSERT_EQ(shots.size(), 2u) << "xwd could not read the screen";
  const TPrintProgressForm& form = *lp.ProgressForm();

  for (const Shot& shot : shots) {
    EXPECT_GT(FormBackground(shot, form), 150) << "the form is painted in its light colour";
    for (const char* label : {"lblStatus", "lblTitle", "lblPageNumDesc", "lblPageNumber"})
      EXPECT_GT(PixelsOf(shot, form, label).dark, 5) << label << " shows dark text on the light form";
  }
  // Both pages say "Currently Printing"; the title and the page number changed.
  EXPECT_EQ(PixelsOf(shots[0], form, "lblStatus").grey, PixelsOf(shots[1], form, "lblStatus").grey);
  EXPECT_NE(PixelsOf(shots[0], form, "lblPageNumber").grey, PixelsOf(shots[1], form, "lblPageNumber").grey);
  EXPECT_NE(PixelsOf(shots[0], form, "lblTitle").dark, PixelsOf(shots[1], form, "lblTitle").dark);
  lp.EndDoc();
  FreePrinter();
}

}  // namespace
