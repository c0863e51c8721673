// Arbitrary bytes as a text job file, printed whole by PrintTextJob on the recording
// device under a code page pair chosen by the first byte. Beyond running clean:
//  - the lines are exactly those of the plain reading of the file format (line ends CR
//    LF, lone CR, lone LF; no line after a final line end; nothing after a NUL), also
//    when read in pieces of a size the first byte chooses;
//  - the OEM-to-ANSI conversion keeps every line's length and its control characters;
//  - the job yields one document, ended.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "FuzzFile.h"
#include "jobs/TextJob.h"
#include "jobs/TextLines.h"
#include "platform/CodePages.h"
#include "platform/testing/RecordingDevice.h"
#include "support/PlainTextLines.h"

namespace {

const CodePagePair kPagePairs[] = {{437, 1252}, {850, 1252}, {866, 1251}, {852, 1250}, {737, 1253}, {857, 1254}};

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const FuzzFile file("textjob");
  SetCodePages(kPagePairs[data[0] % std::size(kPagePairs)]);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::size_t piece = 1 + data[0] / std::size(kPagePairs);
  TextLines split = TextLines::Split(text, piece);
  std::vector<std::string> lines;
  for (std::span<char> line; split.Next(line);) lines.emplace_back(line.begin(), line.end());
  if (lines != PlainTextLines(text)) std::abort();
  for (const std::string& line : lines) {
    const std::string converted = OemToAnsi(line);
    if (converted.size() != line.size()) std::abort();
    for (std::size_t i = 0; i < line.size(); ++i)
      if (IsControl(line[i]) != IsControl(converted[i]) || (IsControl(line[i]) && line[i] != converted[i])) std::abort();
  }

  RecordingDevice& device = InstallRecordingDevice();
  PrintTextJob(file.Write(data + 1, size - 1));
  if (device.Documents().size() != 1 || !device.Documents().front().ended) std::abort();
  return 0;
}
