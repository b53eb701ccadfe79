// The built-in list: the real scanner's format-list query through the real
// administrator shell (a fake sudo that runs the command), the category bar,
// the search field, the query's failures, and Save.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <map>

#include "ManagerFixture.h"
#include "formats/SalvageState.h"
#include "base/Text.h"
#include "framework/Sound.h"
#include "shared/ProgramState.h"
#include "tests/support/EventLoop.h"

namespace format_test {
namespace {

using State = PellmarFormatsWindow::QueryState;

// The exact option line the window sends for a filter; counting it in the log shows how many
// queries ran with that filter.
std::string OptionLine(const std::string& filter, const std::string& resources) {
  return "-x " + filter + " -e disk -a " + resources + "MennickTypes// -z";
}

// A stable sort on lowercase names, so names that differ only in case keep the scanner's order;
// the window's rows must match this exactly.
std::vector<std::string> SortedNoCase(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return tovrin::Lowercase(a) < tovrin::Lowercase(b);
  });
  return names;
}

class FormatManagerQuery : public ManagerTest {};

TEST_F(FormatManagerQuery,
       OpeningListsTheScannersFormatsSortedThroughOneOptionLineAndEndsTheShell) {
  PellmarFormatsWindow& w = open();
  // ScannerList asks the scanner itself. More than 50 names shows that the real list came through.
  const std::vector<std::string> expected = ScannerList("11111");
  ASSERT_GT(expected.size(), 50u);
  EXPECT_EQ(Rows(*w.ListBox2), SortedNoCase(expected));
  const std::string text = log->text();
  // CountOf counts in the whole log text, so a repeated option line would show up as 2.
  EXPECT_EQ(CountOf(text, OptionLine("11111", resources())), 1u) << text;
  EXPECT_EQ(CountOf(text, "-z"), 1u) << "one option line for both query starts of the opening";
  EXPECT_FALSE(w.gAuthenticatedShell4.IsRunning());
  EXPECT_TRUE(w.PushButton1->isEnabled());
  EXPECT_TRUE(messages().empty());
  // ListBox4 holds one row, and the search field opens with its hint selected, so typing replaces
  // the hint.
  EXPECT_EQ(w.ListBox4->ListCount(), 1);
  EXPECT_EQ(w.EditField1->selectedText().toStdString(), w.EditField1->Text())
      << "the hint is selected";
}

TEST_F(FormatManagerQuery, CategoryClicksSetTheFilterAndListThatCategory) {
  PellmarFormatsWindow& w = open();
  // Column 0 gives "11111", and column k from 1 to 4 gives a single 1 at position k; column 1
  // comes twice in a row.
  const std::pair<int, std::string> clicks[] = {{3, "00010"}, {1, "01000"}, {1, "01000"},
                                                {4, "00001"}, {2, "00100"}, {0, "11111"}};
  // The opening already sent one option line with filter "11111", so both counters start at 1, and
  // the final click on column 0 expects a second "11111" line.
  size_t optionLines = 1;
  std::map<std::string, size_t> perFilter{{"11111", 1}};
  for (const auto& [column, filter] : clicks) {
    clickCategory(column);
    EXPECT_EQ(PellmarFunctions::gPrefs_SalvageFilter, filter);
    // Checked right after the click, before the wait, while the query is still running.
    EXPECT_FALSE(w.PushButton1->isEnabled()) << "no Save while the query runs";
    ASSERT_TRUE(waitForWholeList()) << filter;
    EXPECT_EQ(Rows(*w.ListBox2), SortedNoCase(ScannerList(filter))) << filter;
    // A click on the category already chosen asks again all the same.
    EXPECT_EQ(CountOf(log->text(), " -z"), ++optionLines) << filter;
    EXPECT_EQ(CountOf(log->text(), OptionLine(filter, resources())), ++perFilter[filter]) << filter;
    EXPECT_FALSE(w.gAuthenticatedShell4.IsRunning());
  }
}

class Sounds : public ManagerTest {};

TEST_F(Sounds, EachClickOnTheCategoryBarSoundsTheClick) {
  open();
  // Created after open(), so only the three clicks are expected in it, the repeat click on column
  // 2 included.
  fw::SoundSeam sounds;
  for (const int column : {2, 2, 0}) {
    clickCategory(column);
    ASSERT_TRUE(waitForWholeList());
  }
  EXPECT_EQ(sounds.played, std::vector<std::string>(3, "click.aif"));
}

TEST_F(FormatManagerQuery, SearchSelectsTheRowsHoldingTheTextInAnyCase) {
  PellmarFormatsWindow& w = open();
  // Only the empty text lists its rows here, because it selects every row; the other cases are
  // worked out below from the rows themselves.
  const struct {
    std::string text;
    std::vector<std::string> selected;
  } cases[] = {
      {"jp", {}},
      {"ZIP", {}},
      {"no such format", {}},
      {"", Rows(*w.ListBox2)},
  };
  for (const auto& c : cases) {
    // For a non-empty text, each row holding it in any case is expected to be selected, in list
    // order.
    std::vector<std::string> expected = c.selected;
    if (!c.text.empty())
      for (const std::string& row : Rows(*w.ListBox2))
        if (tovrin::findNoCase(row, c.text) != std::string::npos) expected.push_back(row);
    // Ctrl+A selects the field's text so the next keys replace it; Backspace then empties the
    // field for the last case.
    QTest::keyClick(w.EditField1, Qt::Key_A, Qt::ControlModifier);
    if (c.text.empty())
      QTest::keyClick(w.EditField1, Qt::Key_Backspace);
    else
      QTest::keyClicks(w.EditField1, QString::fromStdString(c.text));
    EXPECT_EQ(SelectedRows(*w.ListBox2), expected) << c.text;
  }
  // The empty search leaves every row selected, so the selection is not empty at the end.
  EXPECT_FALSE(SelectedRows(*w.ListBox2).empty());
}

// A scanner that lists what it is told to and then does as `after` says.
std::string FakeScanner(const std::string& afterList) {
  // Prints a prompt, reads one options line, and lists Zebra before alpha so that sorting is
  // visible; then it does whatever afterList says.
  return "echo 'Dastrel,prompt:'\nread -r options\n"
         "echo 'Dastrel,0,TypesList,Start'\necho 'Dastrel,0,FileType,Zebra'\necho "
         "'Dastrel,0,FileType,alpha'\n" +
         afterList;
}

TEST_F(FormatManagerQuery, AFailedQuerySaysWhyAndLeavesSaveDisabled) {
  const struct {
    const char* what;
    std::string scanner;  // empty: no scanner at all
    std::string sudoMode;
    std::string expected;
  } cases[] = {
      {"no scanner", "", "nopassword", "exit status 127"},
      {"no password", FakeScanner("echo 'Dastrel,0,TypesList,End'\n"), "password",
       "no administrator password"},
      {"ends early", FakeScanner("echo 'Dastrel,Error,disk on fire'\nexit 3\n"), "nopassword",
       "ended before it had listed them (exit status 3): disk on fire"},
      {"never prompts", "sleep 60\n", "nopassword", "did not list them within 2 seconds"},
      {"never ends its list", FakeScanner("read -r quit\n"), "nopassword",
       "did not list them within 2 seconds"},
  };
  // Each case rebuilds program state, sudo mode, dialog seam and window from scratch. A
  // queryTimeLimitMs of 2000 is the "2 seconds" that the time-out messages name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    useFakeScanner(c.scanner);
    // With no scanner, the CLI root points at a folder that does not exist, so the shell reports
    // exit status 127, its status for a command not found.
    if (c.scanner.empty()) gVarnholtGlobals1::gCLIRoot = "'" + (folder / "nothing").string() + "/'";
    privileged_test::resetProgramState();
    privileged_test::FakeSudo::instance().use(c.sudoMode);
    privileged_test::ModalHand hand;  // cancels the password window
    seam.reset();
    seam = std::make_unique<fw::DialogSeam>();
    window = std::make_unique<PellmarFormatsWindow>();
    window->queryTimeLimitMs = 2000;
    window->Constructor();
    window->Show();
    // Waits for the first message rather than for the list, which does not come in these cases.
    ASSERT_TRUE(runEventsUntil([&] { return !messages().empty(); })) << "no word of the failure";
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("The list of supported file formats could not be read: "),
              std::string::npos);
    EXPECT_NE(messages()[0].find(c.expected), std::string::npos) << messages()[0];
    // After each failure the query is idle, Save is disabled and the shell has ended; a click on
    // Save then changes nothing and the window stays open.
    EXPECT_EQ(window->queryState(), State::Idle);
    EXPECT_FALSE(window->PushButton1->isEnabled());
    EXPECT_FALSE(window->gAuthenticatedShell4.IsRunning());
    window->PushButton1->click();
    QTest::qWait(20);
    EXPECT_TRUE(PellmarFunctions::salvageformats.empty()) << "Save did nothing";
    EXPECT_TRUE(window->isVisible());
    // Destroyed here, so each case begins with no window from the one before.
    window.reset();
  }
}

TEST_F(FormatManagerQuery, ARestartSwitchesTheOldQuerysTimerOffAndAnswersOnlyThePrompt) {
  // The scanner prompts again after the list and says what it read.
  useFakeScanner(
      FakeScanner("echo 'Dastrel,0,TypesList,End'\necho 'Dastrel,prompt:'\n"
                  "read -r more; echo \"Dastrel,Error,read $more\"\nsleep 60\n"));
  PellmarFormatsWindow& w = open(false);
  // A period of 60000 keeps the first query in Ending. At that point the rows are still in the
  // scanner's order, Zebra before alpha.
  w.Timer1.SetPeriod(60000);  // the old query stays in its ending while the next one starts
  ASSERT_TRUE(runEventsUntil([&] { return w.queryState() == State::Ending; }));
  EXPECT_EQ(Rows(*w.ListBox2), (std::vector<std::string>{"Zebra", "alpha"}));
  // The click on column 2 starts a new query: the old timer goes off and the state leaves Ending.
  clickCategory(2);
  EXPECT_EQ(w.Timer1.Mode(), fw::TimerMode::Off);
  EXPECT_NE(w.queryState(), State::Ending);
  // A 50 ms period for the new query so it can finish within the wait.
  w.Timer1.SetPeriod(50);
  ASSERT_TRUE(waitForWholeList());
  EXPECT_EQ(Rows(*w.ListBox2), (std::vector<std::string>{"alpha", "Zebra"}));
  // Had the window answered the second prompt printed after the list, "Dastrel,Error,read" would
  // be in the log; only the fresh query's prompt got the "00100" option line.
  EXPECT_EQ(CountOf(log->text(), "Dastrel,Error,read"), 0u) << "the second prompt got no answer";
  EXPECT_EQ(CountOf(log->text(), OptionLine("00100", resources())), 1u);
}

class FormatManagerSave : public ManagerTest {};

TEST_F(FormatManagerSave, SaveEnablesTheChosenRowsOfEachListOrAllOfThem) {
  writeCustomFormats(
      {{"Alpha", Definition("alp")}, {"Beta", Definition("bet")}, {"Gamma", Definition("gam")}});
  // The built-ins sorted as the window lists them, and jp holds those a "jp" search selects.
  const std::vector<std::string> builtIns = SortedNoCase(ScannerList("11111"));
  std::vector<std::string> jp;
  for (const std::string& name : builtIns)
    if (tovrin::findNoCase(name, "jp") != std::string::npos) jp.push_back(name);
  ASSERT_FALSE(jp.empty());
  // all() puts the customs first and then every built-in.
  auto all = [&](std::vector<std::string> customs) {
    customs.insert(customs.end(), builtIns.begin(), builtIns.end());
    return customs;
  };
  const struct {
    const char* what;
    int customRow;  // -1: none selected
    std::string search;
    std::vector<std::string> expected;
  } cases[] = {
      {"nothing selected", -1, "", all({"Alpha", "Beta", "Gamma"})},
      {"a search", -1, "jp",
       [&] {
         std::vector<std::string> v{"Alpha", "Beta", "Gamma"};
         v.insert(v.end(), jp.begin(), jp.end());
         return v;
       }()},
      {"a search that matches nothing", -1, "no such format", all({"Alpha", "Beta", "Gamma"})},
      {"one custom format", 1, "no such format", all({"Beta"})},
      {"one custom format and a search", 2, "jp",
       [&] {
         std::vector<std::string> v{"Gamma"};
         v.insert(v.end(), jp.begin(), jp.end());
         return v;
       }()},
  };
  // The rule for each list: Save stores its chosen rows, or all of its rows when none is chosen,
  // and a search that matches nothing chooses nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // "stale" shows that Save replaces salvageformats rather than adding to it, and a fresh window
    // per case keeps selections from carrying over.
    PellmarFunctions::salvageformats = {"stale"};
    PellmarFormatsWindow& w = open();
    if (!c.search.empty()) w.EditField1->SetText(c.search);
    if (c.customRow >= 0) w.ListBox1->SetListIndex(c.customRow);
    w.PushButton1->click();
    ASSERT_TRUE(runEventsUntil([&] { return !w.isVisible(); })) << "Save closes the window";
    EXPECT_EQ(PellmarFunctions::salvageformats, c.expected);
  }
}

TEST_F(FormatManagerSave, SaveBeforeTheListHasArrivedDoesNothing) {
  // The fake scanner only sleeps, so the list does not arrive during the test.
  useFakeScanner("sleep 60\n");
  PellmarFormatsWindow& w = open(false);
  PellmarFunctions::salvageformats = {"kept"};
  EXPECT_FALSE(w.PushButton1->isEnabled());
  // Both the click and Return are tried, and neither changes salvageformats or closes the window.
  w.PushButton1->click();
  QTest::keyClick(&w, Qt::Key_Return);
  QTest::qWait(50);
  EXPECT_EQ(PellmarFunctions::salvageformats, (std::vector<std::string>{"kept"}));
  EXPECT_TRUE(w.isVisible());
}

}  // namespace
}  // namespace format_test
