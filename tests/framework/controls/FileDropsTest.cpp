/*
 * Checks file drops with synthetic drag-enter and drop events. A window accepts drops only after
 * AcceptFileDrop, and it passes the local paths to Event_DropObject in order. A FileDrops attached
 * to a control accepts only files of its declared types and passes them to DropObject.
 */
#include "framework/FileDrops.h"
#include "framework/FileType.h"
#include "framework/ListBox.h"
#include "framework/Window.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class DropWindow : public fw::Window {
 public:
  std::vector<std::vector<std::string>> drops;

 protected:
  // Records each delivered drop, so the test can count drops and compare their paths.
  void Event_DropObject(const std::vector<std::string>& paths) override { drops.push_back(paths); }
};

// Drags the items over the widget and drops them; whether the drag was accepted.
bool drop(QWidget* target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dropped);
  return dropped.isAccepted();
}

// fromUtf8 keeps non-ASCII bytes, so the é in a path arrives unchanged.
QUrl local(const char* path) { return QUrl::fromLocalFile(QString::fromUtf8(path)); }

}  // namespace

TEST(FrameworkControlsFileDrops, AWindowGetsTheDroppedPathsInOrder) {
  fw::DeclareFileType({"any", "", "????", "????"});
  DropWindow window;
  window.setContentSize(200, 100);
  // Without AcceptFileDrop the drag is refused, and no drop is recorded.
  EXPECT_FALSE(drop(&window, {local("/tmp/a.jpg")})) << "no drops before the window asks for them";
  window.AcceptFileDrop("any");
  window.Show();
  // The web URL is dropped from the list. The folder and the UTF-8 name stay, in their original
  // order.
  EXPECT_TRUE(drop(&window, {local("/data/b.jpg"), QUrl("https://example.org/x"),
                             local("/data/Folder"), local("/data/caf\xc3\xa9.txt")}));
  // A drag with no local file is refused, so drops keeps a single entry.
  EXPECT_FALSE(drop(&window, {QUrl("https://example.org/only")})) << "nothing local, nothing taken";
  ASSERT_EQ(window.drops.size(), 1u);
  EXPECT_EQ(window.drops[0],
            (std::vector<std::string>{"/data/b.jpg", "/data/Folder", "/data/caf\xc3\xa9.txt"}));
}

TEST(FrameworkControlsFileDrops, AControlTakesOnlyFilesOfItsTypes) {
  fw::DeclareFileType({"diskimage", ".dmg", "devi", "ddsk"});
  fw::ListBox list;
  auto* drops = new fw::FileDrops(&list);
  drops->AcceptFileDrop("diskimage");
  // An undeclared type name adds nothing, and the drop still works for the declared type.
  drops->AcceptFileDrop("no such type");
  std::vector<std::string> got;
  drops->DropObject = [&](const std::vector<std::string>& paths) { got = paths; };
  EXPECT_FALSE(drop(&list, {local("/data/notes.txt")}));
  // The extension matches regardless of case. The text file is filtered out of an accepted drag
  // rather than causing a refusal.
  EXPECT_TRUE(drop(&list, {local("/data/notes.txt"), local("/data/Disk.DMG")}));
  EXPECT_EQ(got, std::vector<std::string>{"/data/Disk.DMG"});
}
