// The shell's output taken as lines: whatever the pieces the bytes come in,
// the lines come out whole and in order, and a prompt counts as waiting only
// when nothing was printed after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "privileged/ShellOutputLines.h"

using privileged::ShellOutputLines;

namespace {

std::vector<std::string> takeAll(ShellOutputLines& lines) {
  std::vector<std::string> taken;
  while (auto line = lines.NextLine()) taken.push_back(*line);
  return taken;
}

}  // namespace

TEST(ShellOutputLines, LinesComeOutWholeWhateverThePieces) {
  std::string output;
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    expected.push_back("\nDastrel," + std::to_string(i * 512) + ",filefound,246,bmp,BMP");
    output += expected.back() + "\r";
  }
  for (size_t piece : {size_t{1}, size_t{7}, size_t{100}, size_t{4096}, output.size()}) {
    ShellOutputLines lines;
    std::vector<std::string> taken;
    for (size_t at = 0; at < output.size(); at += piece) {
      lines.Append(output.substr(at, piece));
      for (std::string& line : takeAll(lines)) taken.push_back(std::move(line));
    }
    EXPECT_EQ(taken, expected) << "pieces of " << piece;
    EXPECT_TRUE(lines.Empty());
  }
}

TEST(ShellOutputLines, APromptWaitsOnlyAtTheEndOfWhatIsNotTaken) {
  ShellOutputLines lines;
  lines.Append("AUTHENTICATED\rPassword:");
  EXPECT_TRUE(lines.PromptWaiting());
  EXPECT_EQ(takeAll(lines), std::vector<std::string>{"AUTHENTICATED"});
  EXPECT_TRUE(lines.PromptWaiting()) << "the lines taken before it change nothing";
  EXPECT_FALSE(lines.Empty());
  ASSERT_TRUE(lines.TakePromptAsLine());
  EXPECT_EQ(takeAll(lines), std::vector<std::string>{"Password:"});
  lines.Append("Password: x");
  EXPECT_FALSE(lines.PromptWaiting()) << "something came after it";
  lines.Clear();
  EXPECT_TRUE(lines.Empty());
  EXPECT_FALSE(lines.NextLine());
}
