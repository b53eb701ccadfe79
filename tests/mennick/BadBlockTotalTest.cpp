// The scanner's bad-block lines count across runs, as its byte count does:
// the windows take each line's count as the total of the whole scan.
#include "Console.h"
#include "Progress.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

TEST(MennickProgress, BadBlocksAreCountedAcrossRuns) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  {
    mennick::Console console(-1, output[1]);
    mennick::Progress progress(console);
    progress.beginRun();
    progress.addBadBlock();
    progress.addBadBlock();
    progress.endRun();
    progress.beginRun();  // a second free range
    progress.addBadBlock();
    progress.endRun();
  }
  close(output[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(output[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(output[0]);

  std::vector<std::string> badBlockLines;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Dastrel,BadBlock,", 0) == 0) badBlockLines.push_back(line);
  EXPECT_EQ(badBlockLines, (std::vector<std::string>{"Dastrel,BadBlock,1", "Dastrel,BadBlock,2",
                                                     "Dastrel,BadBlock,3"}));
}
