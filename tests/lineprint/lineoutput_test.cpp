// Line output of TLinePrinter: tabs, alignment, wrapping, cutting and fitting.
#include <random>
#include <string>
#include <vector>

#include "LinePrinterFixture.h"
#include "support/PlainLineOutput.h"

namespace {

using Strings = std::vector<std::string>;

// ---- free functions ----

TEST(TextFunctionsTest, ExpandTabsMovesToTheNextStop) {
  struct Case {
    std::string text;
    int tab_size;
    std::string expected;
  };
  const Case cases[] = {
      {"a\tb", 8, "a       b"},
      {"12345678\tx", 8, "12345678        x"},
      {"abc\t", 8, "abc     "},
      {"\t", 8, "        "},
      {"\t\t", 3, "      "},
      {"no tabs", 8, "no tabs"},
      {"a\tb", 1, "a b"},
      {"a\tb", 0, "a b"},     // below 1: one blank per tab
      {"a\tb", -4, "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandTabs(c.text, c.tab_size), c.expected) << c.text << " / " << c.tab_size;
}

TEST(TextFunctionsTest, SpacesNextWordAndCutAtLastSpace) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-2), "");

  EXPECT_EQ(NextWord("the quick", 1), "the ");
  EXPECT_EQ(NextWord("the quick", 5), "quick");
  EXPECT_EQ(NextWord("the quick", 3), "e ");
  EXPECT_EQ(NextWord("a  b", 2), " ");
  EXPECT_EQ(NextWord("a\tb c", 1), "a\tb ");  // only the blank ends a word
  EXPECT_EQ(NextWord("abc", 4), "");
  EXPECT_EQ(NextWord("", 1), "");

  EXPECT_EQ(CutAtLastSpace("abc def"), "abc ");
  EXPECT_EQ(CutAtLastSpace("abc\tdef"), "abc\t");  // every byte up to 0x20 is a break point
  EXPECT_EQ(CutAtLastSpace(std::string("a\x01" "bc")), std::string("a\x01"));
  EXPECT_EQ(CutAtLastSpace("abcdef"), "abcdef");
  EXPECT_EQ(CutAtLastSpace(""), "");
}

// ---- output against a 300-wide text area, 12 characters of 25 units ----

class LineOutputTest : public LinePrinterTest {
 protected:
  void SetUp() override { Install(PageConfig(300, 3000)); }

  // Prints text in a fresh document and returns the pieces drawn.
  Strings Print(TLinePrinter& lp, const std::string& text) {
    lp.BeginDoc();
    lp.WriteLine(text);
    lp.EndDoc();
    return AllTextStrings();
  }
};

struct WrapCase {
  std::string text;
  bool word_wrap;
  Strings pieces;
};

class WrapTest : public LineOutputTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(WrapTest, PrintsThePiecesOfTheLine) {
  TLinePrinter lp(nullptr);
  lp.SetWordWrap(GetParam().word_wrap);
  EXPECT_EQ(Print(lp, GetParam().text), GetParam().pieces);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrapTest,
    ::testing::Values(WrapCase{"the quick brown fox jumps", true, {"the quick ", "brown fox ", "jumps"}},
                      WrapCase{"abcdefghijklmnopqrst", true, {"abcdefghijkl", "mnopqrst"}},
                      WrapCase{"abcdefghijklmnopqrst", false, {"abcdefghijkl"}},
                      WrapCase{"abcdefghijkl mnop", true, {"abcdefghijkl", "mnop"}},
                      WrapCase{"two  blanks between words here", true, {"two  blanks ", "between ", "words here"}},
                      WrapCase{"the quick brown fox jumps", false, {"the quick br"}},
                      WrapCase{"abcdefghijkl", true, {"abcdefghijkl"}},  // exactly 300 wide
                      WrapCase{"", true, {""}},
                      WrapCase{"a\tb", true, {"a       b"}},
                      WrapCase{"1234567\tx", true, {"1234567 x"}},
                      WrapCase{"12345678\tx", true, {"12345678    ", "   x"}}));

TEST_F(LineOutputTest, AlignmentOffsetsOfWrappedPieces) {
  struct Case {
    TAlignment alignment;
    std::vector<int> xs;
  };
  // Pieces 'the quick ' (250), 'brown fox ' (250), 'jumps' (125).
  for (const Case& c : {Case{taLeftJustify, {0, 0, 0}}, Case{taRightJustify, {50, 50, 175}},
                        Case{taCenter, {25, 25, 87}}}) {
    Install(PageConfig(300, 3000));
    TLinePrinter lp(nullptr);
    lp.SetAlignment(c.alignment);
    Print(lp, "the quick brown fox jumps");
    std::vector<int> xs;
    for (const auto& t : AllTexts()) xs.push_back(t.x);
    EXPECT_EQ(xs, c.xs) << c.alignment;
  }
}

TEST_F(LineOutputTest, EmptyLineAdvancesAndRightAlignsAtTheEdge) {
  TLinePrinter lp(nullptr);
  lp.SetAlignment(taRightJustify);
  lp.BeginDoc();
  lp.WriteLine("");
  EXPECT_EQ(lp.CurrentX(), 0);  // NewLine puts it back
  EXPECT_EQ(lp.LineNumber(), 1);
  lp.EndDoc();
  EXPECT_EQ(AllTexts()[0].x, 300);
}

TEST_F(LineOutputTest, BisectionMeasuresTenFifteenTwelve) {
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  device_->ClearMeasured();
  lp.WriteLine("abcdefghijklmnopqrst");
  std::vector<std::size_t> lengths;
  for (const std::string& s : device_->Measured()) lengths.push_back(s.size());
  // The line, the fit's whole-text test, the word that is the whole text and its
  // re-test, then the bisection, then each printed piece as it is drawn and fitted.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{20, 20, 20, 20, 10, 15, 12, 12, 8, 8}));
  lp.EndDoc();
}

TEST_F(LineOutputTest, FitTextTakesThePrefixOffTheText) {
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  std::string text = "abcdefghijklmnopqrst";
  EXPECT_EQ(lp.FitText(text, 300), "abcdefghijkl");
  EXPECT_EQ(text, "mnopqrst");
  text = "the quick brown";
  EXPECT_EQ(lp.FitText(text, 300), "the quick ");
  EXPECT_EQ(text, "brown");
  text = "abc";
  EXPECT_EQ(lp.FitText(text, 10), "a");  // never less than one character
  EXPECT_EQ(text, "bc");
  text = "";
  EXPECT_EQ(lp.FitText(text, 300), "");
  lp.SetWordWrap(false);
  text = "the quick brown";
  EXPECT_EQ(lp.FitText(text, 300), "the quick br");
  // A printer that cannot measure: the whole text is the fit.
  device_->FailOn(RecordingDevice::Op::TextWidth);
  text = "the quick brown";
  EXPECT_EQ(lp.FitText(text, 300), "the quick brown");
  EXPECT_EQ(text, "");
  device_->ClearFailures();
  lp.EndDoc();
}

TEST_F(LineOutputTest, ALineArrivingAtAFullPageStartsANewOne) {
  Install(PageConfig(300, 10 * 48));
  TLinePrinter lp(nullptr);
  lp.SetAlignment(taRightJustify);
  lp.BeginDoc();
  for (int i = 0; i < 8; ++i) lp.NewLine();
  lp.SetLineSpacing(lsDoubleSpace);  // the next line no longer fits below
  lp.WriteLine("abc");
  EXPECT_EQ(lp.PageNumber(), 2);
  EXPECT_EQ(lp.LineNumber(), 1);
  lp.EndDoc();
  const auto pages = PagesOfTexts();
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[1].size(), 1u);
  EXPECT_EQ(pages[1][0].x, 225);
  EXPECT_EQ(pages[1][0].y, 0);
}

TEST_F(LineOutputTest, TextLandsInsideTheMargins) {
  Install();
  TLinePrinter lp(nullptr);
  lp.SetMarginLeft(1.0f);
  lp.SetMarginTop(1.0f);
  lp.BeginDoc();
  lp.WriteLine("first");
  lp.WriteLine("second");
  lp.EndDoc();
  ASSERT_EQ(AllTexts().size(), 2u);
  EXPECT_EQ(AllTexts()[0].x, 225);
  EXPECT_EQ(AllTexts()[0].y, 225);
  EXPECT_EQ(AllTexts()[1].y, 225 + 48);
  EXPECT_EQ(device_->BkMode(), TRANSPARENT);
}

TEST_F(LineOutputTest, MeasuringFailureDrawsTheLineAsFitting) {
  TLinePrinter lp(nullptr);
  lp.SetAlignment(taRightJustify);
  lp.BeginDoc();
  device_->FailOn(RecordingDevice::Op::TextWidth);
  lp.WriteLine("the quick brown fox jumps");
  device_->ClearFailures();
  lp.EndDoc();
  ASSERT_EQ(AllTexts().size(), 1u);
  EXPECT_EQ(AllTexts()[0].text, "the quick brown fox jumps");
  EXPECT_EQ(AllTexts()[0].x, 300);
}

TEST_F(LineOutputTest, DrawingFailureStillAdvances) {
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  device_->FailOn(RecordingDevice::Op::TextOut, 0, RecordingDevice::FailWith::StdRuntimeError);
  lp.WriteLine("lost");
  EXPECT_EQ(lp.LineNumber(), 1);
  EXPECT_EQ(lp.CurrentY(), 48);
  device_->ClearFailures();
  lp.EndDoc();
}

TEST_F(LineOutputTest, LineOutputWithoutADocumentAdvancesAndDrawsNothing) {
  TLinePrinter lp(nullptr);
  lp.WriteLine("idle");
  EXPECT_EQ(lp.LineNumber(), 1);
  EXPECT_TRUE(device_->Documents().empty());
}

// A character wider than the whole text area cannot be fitted: it is printed on a line
// of its own, at the left edge, whatever the alignment.
TEST_F(LineOutputTest, CharacterWiderThanTheTextAreaIsPrintedAndTheLineEnds) {
  for (bool wrap : {true, false}) {
    Install(PageConfig(20, 3000));
    TLinePrinter lp(nullptr);
    lp.SetWordWrap(wrap);
    lp.SetAlignment(taRightJustify);
    lp.BeginDoc();
    lp.WriteLine("abc");
    lp.EndDoc();
    EXPECT_EQ(AllTextStrings(), wrap ? (Strings{"a", "b", "c"}) : (Strings{"a"}));
    for (const auto& t : AllTexts()) EXPECT_EQ(t.x, 0);
  }
}

TEST_F(LineOutputTest, NoTextAreaAtAllStillEnds) {
  TLinePrinter lp(nullptr);
  lp.SetMarginLeft(5.0f);
  lp.SetMarginRight(5.0f);
  ASSERT_EQ(lp.PrintableWidth(), 0);
  lp.BeginDoc();
  lp.WriteLine("ab cd");
  lp.EndDoc();
  EXPECT_EQ(AllTextStrings(), (Strings{"a", "b", "c", "d"}));
}

// The text area is kept for the page while a document is open: what can still change
// it must show at the next line. A margin written between lines moves and narrows the
// next line; the next document, in the other orientation, wraps at its own width.
TEST_F(LineOutputTest, TheTextAreaFollowsMarginsAndTheNextDocument) {
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  lp.WriteLine("abcdefghijkl");
  lp.SetMarginLeft(lp.PhysicalOffsetX() + lp.DeviceToHorz(50));
  lp.WriteLine("abcdefghijkl");
  lp.EndDoc();
  std::vector<std::pair<int, std::string>> drawn;
  for (const auto& t : AllTexts()) drawn.emplace_back(t.x, t.text);
  EXPECT_EQ(drawn, (std::vector<std::pair<int, std::string>>{{0, "abcdefghijkl"}, {50, "abcdefghij"}, {50, "kl"}}));

  lp.SetMarginLeft(lp.PhysicalOffsetX());
  EXPECT_EQ(Print(lp, std::string(20, 'w')), (Strings{std::string(12, 'w'), std::string(8, 'w')}));
  lp.SetOrientation(poLandscape);  // 3000 wide
  EXPECT_EQ(Print(lp, std::string(20, 'w')), (Strings{std::string(20, 'w')}));
}

// ---- long lines: the same pieces as the rules give, at a cost that follows the pieces ----


std::string RandomText(std::mt19937& rng, std::size_t length) {
  std::string text;
  std::uniform_int_distribution<int> word_length(1, 30), gap(1, 3), kind(0, 40);
  while (text.size() < length) {
    const int k = kind(rng);
    if (k == 0) text += std::string(700, 'W');  // longer than any line
    else text += std::string(static_cast<std::size_t>(word_length(rng)), static_cast<char>('a' + k % 26));
    text += k == 1 ? std::string("\x01") : std::string(static_cast<std::size_t>(gap(rng)), ' ');
  }
  return text;
}

TEST_F(LineOutputTest, LongLinesPrintTheSamePiecesAsTheRules) {
  std::mt19937 rng(1234);
  for (int width : {300, 1000, 2375}) {
    for (bool wrap : {true, false}) {
      const std::string text = RandomText(rng, 6000);
      Install(PageConfig(width, 100000));
      TLinePrinter lp(nullptr);
      lp.SetWordWrap(wrap);
      Print(lp, text);
      PlainLineOutput reference(25, width, lp.TabSize(), wrap, taLeftJustify);
      reference.WriteLine(text);
      Strings expected;
      for (const PlainPiece& piece : reference.Printed()) expected.push_back(piece.text);
      EXPECT_EQ(AllTextStrings(), expected) << "width " << width << (wrap ? " wrapped" : " cut");
    }
  }
}

// Fitting a piece measures prefixes bounded by the piece, not by the rest of the line:
// the characters measured for a very long line stay proportional to its length.
TEST_F(LineOutputTest, AVeryLongLineIsNotMeasuredOverAndOverAgain) {
  std::mt19937 rng(99);
  const std::string text = RandomText(rng, 200000);
  Install(PageConfig(2400, 1 << 30));
  TLinePrinter lp(nullptr);
  lp.BeginDoc();
  device_->ClearMeasured();
  lp.WriteLine(text);
  std::size_t measured = 0;
  for (const std::string& s : device_->Measured()) measured += s.size();
  lp.EndDoc();
  EXPECT_LT(measured, 40 * text.size());
}

}  // namespace
