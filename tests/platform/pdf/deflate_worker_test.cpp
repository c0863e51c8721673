// The page compressor on its own thread: what it hands back is what compressing on the
// caller's thread gives, piece after piece, and it ends cleanly with a piece in hand.
#include "platform/pdf/DeflateWorker.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pdf/Deflate.h"

namespace {

std::string Piece(int n) {
  std::string text;
  for (int line = 0; line < 2000 + 300 * n; ++line) text += "BT /F1 83 Tf 0 " + std::to_string(line * 7 + n) + " Td (line) Tj ET\n";
  return text;
}

TEST(DeflateWorker, HandsBackEachPieceAsDeflateWouldPackIt) {
  DeflateWorker worker;
  for (int n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    const std::string piece = Piece(n);
    worker.Start(piece, 1);
    const std::string packed = worker.Result();
    EXPECT_EQ(packed, Deflate(piece, 1));
  }
  worker.Start("", 1);
  EXPECT_EQ(worker.Result(), Deflate("", 1)) << "an empty page's drawing";
}

TEST(DeflateWorker, EndsWithAPieceNobodyCollected) {
  for (int n = 0; n < 20; ++n) {
    DeflateWorker worker;
    worker.Start(Piece(n), 6);
  }  // each destructor waits for its thread: a hang or a crash fails the test
}

}  // namespace
