// The previewer: each kind of file in its view with name, type and size;
// the text encoding guessed; nothing but regular files shown; no window
// before there is a file; and a second launch of the real program showing
// the new file in the running one's window. Screenshots of the views go to
// the build tree (screenshots/lumbrey-*.png).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <fstream>

#include "HandOver.h"
#include "HexDump.h"
#include "TextGuess.h"
#include "ViewerInstance.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/EventLoop.h"

namespace {

namespace fs = std::filesystem;
using lumbrey::View;

const std::string kLumbrey =
    std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Lumbrey.app/Contents/MacOS/Lumbrey";

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A picture with something to see: a gradient sky, a sun and a hill.
void writePicture(const fs::path& file, const char* format) {
  QImage image(480, 320, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 320);
  sky.setColorAt(0, QColor(40, 90, 200));
  sky.setColorAt(1, QColor(200, 230, 255));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(255, 200, 40));
  painter.drawEllipse(QPoint(360, 90), 50, 50);
  painter.setBrush(QColor(40, 150, 60));
  painter.drawEllipse(QPoint(160, 420), 300, 200);
  painter.end();
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

void screenshot(QWidget& window, const std::string& name) {
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  window.grab().save(folder + "/lumbrey-" + QString::fromStdString(name) + ".png");
}

class Lumbrey : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    handOverFolder = folder / "handover";
    fs::create_directory(handOverFolder);
    fs::permissions(handOverFolder, fs::perms::owner_all);
  }
  // Hands the file over and lets the instance read it, as a nudge does.
  void show(lumbrey::ViewerInstance& instance, const fs::path& file) {
    ASSERT_FALSE(handover::WritePath(handOverFolder, file.string()));
    instance.ShowHandOver();
  }
  fs::path handOverFolder;
};

TEST_F(Lumbrey, EachKindOfFileIsShownInItsViewWithNameTypeAndSize) {
  writePicture(folder / "holiday photo.jpg", "JPEG");
  writePicture(folder / "diagram.png", "PNG");
  writeFile(folder / "letter.txt",
            "Dear Émile,\nthe recovered notes are below.\n\n  – naïve café résumé\n");
  const fs::path elf = kLumbrey;
  struct Case {
    fs::path file;
    View view;
    QString type, shot;
  } cases[] = {
      {folder / "holiday photo.jpg", View::Picture, "JPEG image", "jpeg"},
      {folder / "diagram.png", View::Picture, "PNG image", "png"},
      {folder / "letter.txt", View::Text, "UTF-8", "text"},
      {elf, View::Bytes, "executable", "elf"},
  };
  lumbrey::ViewerInstance instance(handOverFolder);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.file.string());
    show(instance, test.file);
    EXPECT_TRUE(instance.Window().isVisible());
    EXPECT_EQ(instance.Window().ShownView(), test.view);
    const QString header = instance.Window().HeaderText();
    EXPECT_TRUE(header.startsWith(QString::fromStdString(test.file.filename().string())))
        << header.toStdString();
    EXPECT_TRUE(header.contains(test.type, Qt::CaseInsensitive)) << header.toStdString();
    EXPECT_TRUE(header.contains(QLocale().toString(static_cast<qint64>(fs::file_size(test.file))) +
                                " bytes"))
        << header.toStdString();
    screenshot(instance.Window(), test.shot.toStdString());
  }
  EXPECT_TRUE(instance.Window().ViewText().startsWith("00000000  7f 45 4c 46 "));
}

TEST_F(Lumbrey, TextEncodingIsGuessed) {
  const struct {
    QByteArray bytes;
    QString encoding, text;
    bool cut = false;
  } cases[] = {
      {"plain", "UTF-8", "plain"},
      {"caf\xC3\xA9", "UTF-8", "café"},
      {"caf\xE9 cr\xE8me", "ISO-8859-1", "café crème"},
      {QByteArray("\xFF\xFE"
                  "c\0a\0f\0\xE9\0",
                  10),
       "UTF-16LE", "café"},
      {QByteArray("c\0a\0f\0\xE9\0", 8), "UTF-16LE", "café"},
      {QByteArray("\0c\0a\0f\0\xE9", 8), "UTF-16BE", "café"},
      {"caf\xE9", "ISO-8859-1", "café"},
      {"cut \xE2\x82", "UTF-8", "cut ", true},  // a character cut by the end of the shown bytes
  };
  for (const auto& test : cases) {
    const lumbrey::GuessedText guessed = lumbrey::DecodeGuessingEncoding(test.bytes, test.cut);
    EXPECT_EQ(guessed.encoding, test.encoding) << test.text.toStdString();
    EXPECT_EQ(guessed.text, test.text) << test.text.toStdString();
  }
}

TEST_F(Lumbrey, OnlyARegularFileIsShown) {
  writeFile(folder / "target.txt", "text");
  fs::create_symlink(folder / "target.txt", folder / "link.txt");
  fs::create_directory(folder / "folder.txt");
  ASSERT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
  lumbrey::ViewerInstance instance(handOverFolder);
  for (const char* name : {"link.txt", "folder.txt", "pipe.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    show(instance, folder / name);
    EXPECT_EQ(instance.Window().ShownView(), View::Refused);
    EXPECT_TRUE(instance.Window().ViewText().startsWith(QString(name) + " is not shown ("))
        << instance.Window().ViewText().toStdString();
  }
}

TEST_F(Lumbrey, UnreadableHandOverIsSaidInTheWindow) {
  writeFile(handOverFolder / "path.txt", "two\nlines\n");
  lumbrey::ViewerInstance instance(handOverFolder);
  instance.ShowHandOver();
  EXPECT_TRUE(instance.Window().isVisible());
  EXPECT_TRUE(instance.Window().ViewText().contains("could not be taken over"))
      << instance.Window().ViewText().toStdString();
}

TEST_F(Lumbrey, HexViewShowsOffsetBytesAndCharacters) {
  EXPECT_EQ(lumbrey::HexDump(QByteArray("ELF\x01\x7F", 5) + QByteArray(12, 'a')),
            "00000000  45 4c 46 01 7f 61 61 61  61 61 61 61 61 61 61 61  |ELF..aaaaaaaaaaa|\n"
            "00000010  61                                                |a|\n");
}

TEST_F(Lumbrey, PrelaunchShowsNoWindowAndASecondLaunchShowsTheNewFileInTheSameWindow) {
  writePicture(folder / "first.png", "PNG");
  writeFile(folder / "second.txt", "The second file.\n");
  lumbrey::ViewerInstance instance(handOverFolder);
  ASSERT_TRUE(instance.Start());
  EXPECT_FALSE(instance.Window().isVisible()) << "no window without a hand-over";

  const auto launch = [&](const fs::path& file) {
    EXPECT_FALSE(handover::WritePath(handOverFolder, file.string()));
    QProcess second;
    second.start(
        QString::fromStdString(kLumbrey),
        {"-platform", "offscreen", "--handover", QString::fromStdString(handOverFolder.string())});
    EXPECT_TRUE(runEventsUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    const QString name = QString::fromStdString(file.filename().string());
    EXPECT_TRUE(runEventsUntil([&] { return instance.Window().HeaderText().startsWith(name); }));
  };
  launch(folder / "first.png");
  EXPECT_TRUE(instance.Window().isVisible());
  EXPECT_EQ(instance.Window().ShownView(), View::Picture);
  launch(folder / "second.txt");
  EXPECT_EQ(instance.Window().ShownView(), View::Text);
  EXPECT_EQ(instance.Window().ViewText(), "The second file.\n");
  screenshot(instance.Window(), "second-launch");
}

TEST_F(Lumbrey, ProgramRefusesAFolderThatIsNotPrivateOrNotNamed) {
  fs::permissions(handOverFolder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  const struct {
    QStringList arguments;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"--handover", QString::fromStdString(handOverFolder.string())}, 1, "not a private folder"},
      {{}, 2, "--handover FOLDER"},
  };
  for (const auto& test : cases) {
    QProcess lumbrey;
    lumbrey.start(QString::fromStdString(kLumbrey),
                  QStringList{"-platform", "offscreen"} + test.arguments);
    ASSERT_TRUE(runEventsUntil([&] { return lumbrey.state() == QProcess::NotRunning; }));
    EXPECT_EQ(lumbrey.exitCode(), test.exitCode);
    EXPECT_TRUE(lumbrey.readAllStandardError().contains(test.message));
  }
}

}  // namespace
