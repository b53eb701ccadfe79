// The custom list: renaming and deleting go through the custom-format file
// and come back from the real scanner's list with that file (Mennick -z -c).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "ManagerFixture.h"
#include "formats/CustomTypesFile.h"
#include "formats/SalvageState.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/WholeFile.h"

namespace format_test {
namespace {

// Each test starts from a custom-format file with three entries. Gamma's definition has no ext:
// line, which is why its extension column is empty.
class FormatManagerCustom : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    writeCustomFormats({{"Alpha", Definition("alp")},
                        {"Beta", Definition("bet")},
                        {"Gamma", "max:2048\ridtype: idfrom:0 id:47414D4D\r"}});
  }
  // The custom formats that the scanner lists with the file.
  std::vector<std::string> scannerCustomNames() const {
    // The scanner lists its formats once without the custom file and once with it. The names that
    // appear only in the second list are the custom ones, and they are sorted because the
    // scanner's order is not what is checked.
    const std::vector<std::string> builtIns = ScannerList("11111");
    std::vector<std::string> customs;
    for (const std::string& name : ScannerList("11111", customFile().string()))
      if (std::find(builtIns.begin(), builtIns.end(), name) == builtIns.end())
        customs.push_back(name);
    std::sort(customs.begin(), customs.end());
    return customs;
  }
  void rename(int row, const std::string& typed) {
    // EditCell opens the cell's editor as its index widget. The text is set directly, Return
    // commits it, and processEvents handles what that key press posted.
    window->ListBox1->EditCell(row, 0);
    auto* editor = qobject_cast<QLineEdit*>(
        window->ListBox1->indexWidget(window->ListBox1->model()->index(row, 0)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QString::fromStdString(typed));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
};

TEST_F(FormatManagerCustom, TheListShowsNamesAndExtensions) {
  PellmarFormatsWindow& w = open();
  EXPECT_EQ(Rows(*w.ListBox1, 0), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(Rows(*w.ListBox1, 1), (std::vector<std::string>{"alp", "bet", ""}));
}

TEST_F(FormatManagerCustom, RenamesGoThroughTheFileToTheScanner) {
  // Repeated dots collapse to one, a name of dots alone becomes "Unknown", the two UTF-8 bytes of
  // é become a single ".", and "," and "/" each become "-".
  const struct {
    std::string typed, stored;
  } cases[] = {
      {"My..Format", "My.Format"},  {"....", "Unknown"},
      {"Caf\xC3\xA9", "Caf."},      {"", "Caf."},  // an emptied name keeps the one before
      {"JPEG", "JPEG 1"},                          // a built-in format's name
      {"beta", "beta 1"},                          // another custom format's name, in another case
      {"New,Name/x", "New-Name-x"},
  };
  PellmarFormatsWindow& w = open();
  // The cases run in order on row 0, each renaming the result of the one before; the emptied name
  // can only keep "Caf." because of the case above it.
  for (const auto& c : cases) {
    rename(0, c.typed);
    ASSERT_TRUE(waitForWholeList());
    EXPECT_EQ(w.ListBox1->Cell(0, 0), c.stored) << c.typed;
    EXPECT_EQ(PellmarFunctions::Salvage_CustomTypesName[0], c.stored);
    // Row 0 holds the renamed format, so the expected set is Beta, Gamma and the new name, sorted
    // like scannerCustomNames().
    std::vector<std::string> expected = {"Beta", "Gamma", c.stored};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(scannerCustomNames(), expected) << c.typed;
  }
  EXPECT_TRUE(messages().empty()) << messages().front();
  // Closing keeps the rename and leaves the enabled formats alone.
  PellmarFunctions::salvageformats = {"kept"};
  w.Close();
  // Read back from the file, as a new run of the program would; the last rename, "New-Name-x", is
  // what stayed.
  PellmarFunctions::Salvage_GetCustomTypesData();
  EXPECT_EQ(PellmarFunctions::Salvage_CustomTypesName[0], "New-Name-x");
  EXPECT_EQ(PellmarFunctions::salvageformats, (std::vector<std::string>{"kept"}));
}

TEST_F(FormatManagerCustom, DeletingAsksFirstAndGoesThroughTheFileToTheScanner) {
  PellmarFormatsWindow& w = open();
  w.ListBox1->setFocus();
  w.ListBox1->SetListIndex(1);
  // With the queued answer Cancel, the question is asked once, and neither the list nor the
  // scanner loses Beta.
  seam->Queue(fw::DialogKind::Message, "Cancel");
  QTest::keyClick(w.ListBox1, Qt::Key_Backspace);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0],
            "Delete the custom file format \"Beta\"? It can then no longer be searched for.");
  EXPECT_EQ(Rows(*w.ListBox1), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(scannerCustomNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));

  // With Delete as the answer, Beta goes from the list, from Salvage_CustomTypesData (leaving
  // Alpha's and Gamma's definitions in their order), and from the scanner's list.
  seam->Queue(fw::DialogKind::Message, "Delete");
  QTest::keyClick(w.ListBox1, Qt::Key_Backspace);
  EXPECT_EQ(Rows(*w.ListBox1), (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_EQ(
      PellmarFunctions::Salvage_CustomTypesData,
      (std::vector<std::string>{Definition("alp"), "max:2048\ridtype: idfrom:0 id:47414D4D\r"}));
  EXPECT_EQ(scannerCustomNames(), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(FormatManagerCustom, ColonAndSlashWriteNothingAndOtherKeysKeepTheFormats) {
  PellmarFormatsWindow& w = open();
  w.ListBox1->setFocus();
  // The file's bytes before the keys, so the check afterwards can tell whether anything was
  // written at all.
  const std::string before = ReadWholeFile(customFile());
  QTest::keyClick(w.ListBox1, Qt::Key_Colon, Qt::NoModifier);
  QTest::keyClick(w.ListBox1, Qt::Key_Slash);
  EXPECT_EQ(ReadWholeFile(customFile()), before) << "not rewritten";
  QTest::keyClick(w.ListBox1,
                  Qt::Key_Backspace);  // nothing selected: nothing asked, nothing removed
  // messages() covers both Backspace and Down, and the scanner still lists all three formats.
  QTest::keyClick(w.ListBox1, Qt::Key_Down);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(scannerCustomNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(FormatManagerCustom, ScreenshotWithBothListsAndOneCategory) {
  PellmarFormatsWindow& w = open();
  clickCategory(2);
  ASSERT_TRUE(waitForWholeList());
  w.ListBox1->SetListIndex(1);
  const std::filesystem::path shots = std::filesystem::path(TOVRIN_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(w.grab().save(QString::fromStdString((shots / "format-manager.png").string())));
  EXPECT_GT(w.ListBox2->ListCount(), 3);
}

}  // namespace
}  // namespace format_test
