// The application object of the Qt backend: exceptions inside event handling reach
// the program's handler and the program goes on; no display means offscreen.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>

#include <stdexcept>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "support/QtTestEnvironment.h"
#include "support/ScopedExceptionHandler.h"

namespace {

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new qt_test::QtEnvironment);

class Throwing : public QObject {
 public:
  // Every event this object receives throws, so any sendEvent to it goes through the application's
  // exception handling.
  bool event(QEvent*) override { throw EPrinter("raised inside an event"); }
};

std::string g_seen;

// The bare throw rethrows the exception in flight, which only works while a catch block is active;
// outside one it calls std::terminate, so passing this test shows the handler is called inside the
// catch.
void RecordException() {
  try {
    throw;
  } catch (const Exception& e) {
    g_seen = std::string(e.ClassName()) + ": " + e.Message();
  }
}

TEST(QtApplication, ExceptionInsideAnEventReachesTheHandlerInItsCatchBlock) {
  g_seen.clear();
  ScopedExceptionHandler handler(RecordException);
  Throwing receiver;
  QEvent event(QEvent::User);
  // false because the exception was caught rather than the event being accepted.
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
  EXPECT_EQ(g_seen, "EPrinter: raised inside an event");
}

TEST(QtApplication, ExceptionIsDroppedWithoutAHandlerAndWhenTheHandlerFails) {
  Throwing receiver;
  QEvent event(QEvent::User);
  SetApplicationExceptionHandler(nullptr);
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
  // This handler throws on its own; the second sendEvent must still come back.
  ScopedExceptionHandler failing([] { throw std::runtime_error("handler failed"); });
  EXPECT_FALSE(QCoreApplication::sendEvent(&receiver, &event));
}

TEST(QtApplication, RunsOffscreenWithoutADisplay) {
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_FALSE(HasDisplay());
}

}  // namespace
