// The page compressor on its own thread: what it hands back is what compressing on the
// caller's thread gives, piece after piece and batch after batch, and it ends cleanly
// with a batch in hand.
#include "platform/pdf/DeflateWorker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    worker.Start({piece}, 1);
    EXPECT_EQ(worker.Result(), std::vector<std::string>{Deflate(piece, 1)});
  }
  // A batch comes back in its order, an empty page's drawing among it.
  worker.Start({Piece(1), "", Piece(7)}, 1);
  EXPECT_EQ(worker.Result(), (std::vector<std::string>{Deflate(Piece(1), 1), Deflate("", 1), Deflate(Piece(7), 1)}));
  worker.Start({}, 1);
  EXPECT_TRUE(worker.Result().empty());
}

TEST(DeflateWorker, EndsWithAPieceNobodyCollected) {
  for (int n = 0; n < 20; ++n) {
    DeflateWorker worker;
    worker.Start({Piece(n), Piece(n + 1)}, 6);
  }  // each destructor waits for its thread: a hang or a crash fails the test
}

}  // namespace
