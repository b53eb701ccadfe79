// The previewer: each kind of file in its view with name, type and size;
// the text encoding guessed; nothing but regular files shown; no window
// before there is a file; and a second launch of the real program showing
// the new file in the running one's window. Screenshots of the views go to
// the build tree (screenshots/lumbrey-*.png).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <zip.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

#include <fstream>
#include <utility>
#include <vector>

#include "HandOver.h"
#include "HexDump.h"
#include "TextGuess.h"
#include "ViewerInstance.h"
#include "shared/StringHelpers.h"
#include "tests/framework/TempFolder.h"
#include "tests/support/EventLoop.h"

namespace {

namespace fs = std::filesystem;
using lumbrey::View;

// Path of the built previewer inside the bundle. It serves twice: as a file whose executable bytes
// are previewed, and as the program that later tests launch as a second or prelaunched process.
const std::string kLumbrey =
    std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Lumbrey.app/Contents/MacOS/Lumbrey";

void writeFile(const fs::path& file, const std::string& bytes) {
  // The temporary stream is flushed and closed at the end of this statement. Binary mode keeps the
  // bytes exactly as given, with no newline translation.
  std::ofstream(file, std::ios::binary) << bytes;
}

// A picture with something to see: a gradient sky, a sun and a hill.
void writePicture(const fs::path& file, const char* format) {
  // The size 480 × 320 matters: the large-picture test expects small.png to be read whole at
  // exactly this size.
  QImage image(480, 320, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient sky(0, 0, 0, 320);
  sky.setColorAt(0, QColor(40, 90, 200));
  sky.setColorAt(1, QColor(200, 230, 255));
  painter.fillRect(image.rect(), sky);
  painter.setBrush(QColor(255, 200, 40));
  painter.drawEllipse(QPoint(360, 90), 50, 50);
  painter.setBrush(QColor(40, 150, 60));
  // The ellipse's centre lies below the bottom edge (y 420 against a height of 320), so only its
  // top shows as a hill.
  painter.drawEllipse(QPoint(160, 420), 300, 200);
  painter.end();
  // A failed ASSERT only returns from this helper, not from the calling test. The caller goes on
  // with whatever file exists.
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

// A ZIP package of those parts, as office programs write them.
void writePackage(const fs::path& file,
                  const std::vector<std::pair<std::string, QByteArray>>& parts) {
  int error = 0;
  // ZIP_TRUNCATE replaces any file already at this path, so each package holds only the given
  // parts.
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr);
  for (const auto& [name, bytes] : parts) {
    // The last argument 0 leaves ownership of the bytes with the caller. libzip reads the sources
    // when the archive is closed, so `parts` must stay alive until zip_close, which it does here.
    zip_source_t* source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
    // A negative result is a failure. On success the archive takes over the source.
    ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
  }
  // The entries are written to disk only here; a non-zero result means the package was not
  // written.
  ASSERT_EQ(zip_close(archive), 0);
}

// Encodes the picture as PNG in memory, so it can be stored as a package part.
QByteArray pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// A thumbnail as office programs make them: the first page, small, here a
// green page with a dark title bar.
QImage greenThumbnail() {
  QImage image(180, 256, QImage::Format_RGB32);
  image.fill(QColor(60, 170, 80));
  QPainter painter(&image);
  // The dark bar is 140 × 30 of a 180 × 256 page, about 9 %. Most of the thumbnail stays green,
  // which the package test checks against a 0.5 share.
  painter.fillRect(20, 20, 140, 30, QColor(20, 60, 30));
  return image;
}

// A PDF of two pages: the first red with a heading, the second blue.
void writePdf(const fs::path& file) {
  QPdfWriter pdf(QString::fromStdString(file.string()));
  // At 72 dots per inch, painter units are PDF points, so the viewport is the page size in points.
  pdf.setResolution(72);
  QPainter painter(&pdf);
  const QRect page = painter.viewport();
  // adjusted(40, 40, -40, -h/2) keeps a 40-point margin and ends the red block at half the page
  // height. The block is about a third of the page, which the PDF test checks against a 0.2 share.
  painter.fillRect(page.adjusted(40, 40, -40, -page.height() / 2), QColor(210, 40, 40));
  QFont font = painter.font();
  font.setPointSize(28);
  painter.setFont(font);
  // The heading goes into the lower half, below the red block.
  painter.drawText(page.adjusted(40, page.height() / 2 + 20, -40, -40), Qt::AlignHCenter,
                   "Annual Report\nfirst page");
  pdf.newPage();
  // The second page is filled wholly blue. Finding no blue at all in the shown image proves that
  // only the first page was drawn.
  painter.fillRect(page, QColor(40, 40, 210));
}

// The share of the picture's pixels near that colour.
double shareOf(const QImage& image, QColor colour) {
  // A null picture counts as zero share. The "greater than" checks then fail, while the "no blue"
  // check still passes.
  if (image.isNull()) return 0;
  // Scaling to 64 × 64 gives 4096 samples whatever the picture's size, so the share is comparable
  // across views.
  const QImage small = image.scaled(64, 64).convertToFormat(QImage::Format_RGB32);
  int near = 0;
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) {
      const QColor pixel = small.pixelColor(x, y);
      // The comparison yields 0 or 1. A pixel counts when its three channel differences sum below
      // 60; for example, (200, 45, 40) against (210, 40, 40) gives 10 + 5 + 0 = 15.
      near += std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                  std::abs(pixel.blue() - colour.blue()) <
              60;
    }
  return near / double(small.width() * small.height());
}

void screenshot(QWidget& window, const std::string& name) {
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  // mkpath succeeds when the folder already exists, so every test can call this helper.
  QDir().mkpath(folder);
  window.grab().save(folder + "/lumbrey-" + QString::fromStdString(name) + ".png");
}

class Lumbrey : public TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    handOverFolder = folder / "handover";
    fs::create_directory(handOverFolder);
    // Owner-only permissions make the folder private. The program refuses a hand-over folder that
    // is not private, as the last test shows.
    fs::permissions(handOverFolder, fs::perms::owner_all);
  }
  // Hands the file over and lets the instance read it, as a nudge does.
  void show(lumbrey::ViewerInstance& instance, const fs::path& file,
            const std::string& shownName = {}) {
    // A false result from WritePath is taken as no error. shownName stays empty unless a test
    // gives the name the program shows.
    ASSERT_FALSE(handover::WritePath(handOverFolder, file.string(), shownName));
    // Reads the hand-over directly, as a nudge through the socket would, so no second process is
    // needed.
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
  // One instance is reused, so each show replaces the previous file in the same window.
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
    // The size is formatted with the same helper the header uses, so the text matches exactly.
    EXPECT_TRUE(header.contains(QString::fromStdString(gVarnholtGlobals1::Str_FormatByteCount(
        static_cast<double>(fs::file_size(test.file))))))
        << header.toStdString();
    screenshot(instance.Window(), test.shot.toStdString());
  }
  // After the loop the executable is on screen. Its Bytes view must start with offset 0 and the
  // file's first four bytes.
  EXPECT_TRUE(instance.Window().ViewText().startsWith("00000000  7f 45 4c 46 "));
}

// A found file is shown by the name and type the program gave, not by the
// temporary name it was extracted to.
TEST_F(Lumbrey, AFoundFileIsNamedAsTheProgramNamesIt) {
  writePicture(folder / "789012347891.jpg", "JPEG");
  lumbrey::ViewerInstance instance(handOverFolder);
  // The temporary extracted name differs from the shown name. Title and header must use the shown
  // name only.
  show(instance, folder / "789012347891.jpg", "File.jpg (JPEG)");
  EXPECT_EQ(instance.Window().windowTitle(), "File.jpg (JPEG) - Lumbrey");
  EXPECT_TRUE(instance.Window().HeaderText().startsWith("File.jpg (JPEG)\n"))
      << instance.Window().HeaderText().toStdString();
  EXPECT_FALSE(instance.Window().windowTitle().contains("789012347891"));
  EXPECT_EQ(instance.Window().ShownView(), View::Picture);
}

// A picture larger than the window is read only as large as the window
// shows it, and says its own size; a window made larger reads it again
// larger, and a picture that fits is read whole.
TEST_F(Lumbrey, ALargePictureIsReadForTheWindowAndItsOwnSizeIsSaid) {
  // A 3:2 picture. If its shape is kept, the shown height is the width × 2 / 3, within 2 pixels of
  // rounding.
  QImage large(3000, 2000, QImage::Format_RGB32);
  large.fill(QColor(40, 150, 60));
  ASSERT_TRUE(large.save(QString::fromStdString((folder / "large.jpg").string()), "JPEG"));
  writePicture(folder / "small.png", "PNG");
  lumbrey::ViewerInstance instance(handOverFolder);

  show(instance, folder / "large.jpg");
  lumbrey::ViewerWindow& window = instance.Window();
  EXPECT_TRUE(window.HeaderText().contains("3000 \u00d7 2000 pixels"))
      << window.HeaderText().toStdString();
  const QSize first = window.ShownPicture().size();
  EXPECT_LE(first.width(), window.width());
  EXPECT_LE(first.height(), window.height());
  EXPECT_NEAR(first.width() * 2.0 / 3.0, first.height(), 2.0) << "its shape is kept";
  EXPECT_GT(shareOf(window.ShownPicture(), QColor(40, 150, 60)), 0.9);

  // The picture is read again only after the resize is handled. runEventsUntil pumps events until
  // the larger picture appears.
  window.resize(window.width() * 2, window.height() * 2);
  EXPECT_TRUE(runEventsUntil([&] { return window.ShownPicture().width() > first.width(); }));
  // Even the doubled window is still narrower than the picture, so it is not read whole.
  EXPECT_LT(window.ShownPicture().width(), 3000);

  show(instance, folder / "small.png");
  // A picture that fits the window is shown at its own size, unscaled.
  EXPECT_EQ(window.ShownPicture().size(), QSize(480, 320));
  EXPECT_TRUE(window.HeaderText().contains("480 \u00d7 320 pixels"));
}

TEST_F(Lumbrey, APdfShowsItsFirstPage) {
  writePdf(folder / "789012347891.pdf");
  lumbrey::ViewerInstance instance(handOverFolder);
  show(instance, folder / "789012347891.pdf", "File.pdf (PDF)");
  ASSERT_EQ(instance.Window().ShownView(), View::Pdf);
  const QImage page = instance.Window().ShownPicture();
  EXPECT_GT(page.height(), 500) << "drawn large enough to read";
  EXPECT_GT(shareOf(page, QColor(210, 40, 40)), 0.2) << "the first page's red block";
  EXPECT_EQ(shareOf(page, QColor(40, 40, 210)), 0) << "nothing of the blue second page";
  EXPECT_TRUE(instance.Window().HeaderText().contains("PDF document"))
      << instance.Window().HeaderText().toStdString();
  screenshot(instance.Window(), "pdf");
}

// A PDF that a password protects: its bytes, and a note that says why its
// page is not drawn.
TEST_F(Lumbrey, APasswordProtectedPdfSaysSo) {
  // The standard security handler with a user password that is not empty:
  // no reader opens it without the password.
  const std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
      "<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, '1') + "> /U <" +
          std::string(64, '2') + "> /P -4 >>"};
  // The file is built by hand so each object's byte offset is known for the cross-reference table.
  std::string pdf = "%PDF-1.4\n", offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    const std::string at = std::to_string(pdf.size());
    // Each table entry is 20 bytes: a 10-digit offset, space, 5-digit generation, space, "n",
    // space, newline. The first object starts after "%PDF-1.4\n", at offset 9, giving "0000000009
    // 00000 n \n".
    offsets += std::string(10 - at.size(), '0') + at + " 00000 n \n";
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // The table's own offset is taken before it is appended, for startxref. The standard security
  // handler needs a document /ID.
  const std::string xref = std::to_string(pdf.size()), id = "<" + std::string(32, 'a') + ">";
  // "0 5" covers the free object 0 plus the four objects. /Encrypt points at object 4, the
  // security dictionary.
  pdf += "xref\n0 5\n0000000000 65535 f \n" + offsets + "trailer\n<< /Size 5 /Root 1 0 R " +
         "/Encrypt 4 0 R /ID [" + id + " " + id + "] >>\nstartxref\n" + xref + "\n%%EOF\n";
  writeFile(folder / "789012347891.pdf", pdf);
  lumbrey::ViewerInstance instance(handOverFolder);
  show(instance, folder / "789012347891.pdf", "File.pdf (PDF)");
  // Without the password the page cannot be drawn, so the bytes are shown and the note gives the
  // reason.
  EXPECT_EQ(instance.Window().ShownView(), View::Bytes);
  EXPECT_TRUE(instance.Window().NoteText().contains("protected by a password"))
      << instance.Window().NoteText().toStdString();
}

TEST_F(Lumbrey, AnOpenDocumentShowsItsThumbnail) {
  writePackage(folder / "789012347891.odt",
               {{"mimetype", "application/vnd.oasis.opendocument.text"},
                {"content.xml",
                 "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\">"
                 "<office:body><text:p>Meeting notes</text:p></office:body>"
                 "</office:document-content>"},
                {"Thumbnails/thumbnail.png", pngOf(greenThumbnail())}});
  lumbrey::ViewerInstance instance(handOverFolder);
  show(instance, folder / "789012347891.odt", "File.odt (ODT)");
  // ASSERT, because the picture checks below only make sense in the Package view.
  ASSERT_EQ(instance.Window().ShownView(), View::Package);
  EXPECT_GT(shareOf(instance.Window().ShownPicture(), QColor(60, 170, 80)), 0.5);
  screenshot(instance.Window(), "odt");
}

// Without a thumbnail a document shows its text, a line for each paragraph;
// one that holds neither, or a damaged one, shows its bytes and says why.
TEST_F(Lumbrey, ADocumentWithoutThumbnailShowsItsTextElseItsBytes) {
  // The expected text drops the field code inside instrText and turns w:tab into a tab.
  // xml:space="preserve" keeps the trailing space of "the keys are ".
  const QByteArray word =
      "<w:document xmlns:w=\"w\"><w:body>"
      "<w:p><w:r><w:t>Dear Anna,</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">the keys are </w:t><w:instrText>PAGE</w:instrText>"
      "<w:t>under</w:t><w:tab/><w:t>the mat.</w:t></w:r></w:p></w:body></w:document>";
  // Indentation between elements must not reach the text. text:s becomes a space, text:line-break
  // a newline, and each heading or paragraph its own line.
  const QByteArray openDocument =
      "<office:document-content xmlns:office=\"o\" xmlns:text=\"t\">\n  <office:body>\n"
      "    <text:h>Notes</text:h>\n    <text:p>one<text:s/>two<text:line-break/>three</text:p>\n"
      "  </office:body>\n</office:document-content>";
  writePackage(folder / "letter.docx",
               {{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", word}});
  writePackage(folder / "notes.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                      {"content.xml", openDocument}});
  // Only the mimetype part: neither a thumbnail nor content.xml.
  writePackage(folder / "empty.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"}});
  // A PDF cut off mid-object, so its first page cannot be drawn.
  writeFile(folder / "cut.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog");
  const struct {
    const char* file;
    View view;
    QString text;  // the whole view for text, its note's start for bytes
  } cases[] = {
      {"letter.docx", View::Text, "Dear Anna,\nthe keys are under\tthe mat."},
      {"notes.odt", View::Text, "Notes\none two\nthree"},
      {"empty.odt", View::Bytes, "The document holds no preview picture and no text"},
      {"cut.pdf", View::Bytes, "The document's first page could not be drawn"},
  };
  lumbrey::ViewerInstance instance(handOverFolder);
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    show(instance, folder / test.file);
    EXPECT_EQ(instance.Window().ShownView(), test.view);
    if (test.view == View::Text) {
      EXPECT_EQ(instance.Window().ViewText(), test.text);
    } else {
      EXPECT_TRUE(instance.Window().NoteText().startsWith(test.text))
          << instance.Window().NoteText().toStdString();
    }
  }
  // The last case left cut.pdf on screen, so the Word letter is shown again for its screenshot.
  show(instance, folder / "letter.docx");
  screenshot(instance.Window(), "docx-text");
}

TEST_F(Lumbrey, TextEncodingIsGuessed) {
  const struct {
    QByteArray bytes;
    QString encoding, text;
    // `cut` tells the decoder that the bytes end where the shown part was cut off, not where the
    // file ends.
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
    // Cases traced: valid UTF-8 (including plain ASCII) is named UTF-8. Bytes such as E9 that are
    // not valid UTF-8 fall to ISO-8859-1. An FF FE mark gives UTF-16LE and is left out of the
    // text. Without a mark, zero bytes in the odd positions mean little-endian and in the even
    // positions big-endian. With `cut` set, a trailing incomplete UTF-8 sequence (E2 82) is
    // dropped, not taken as a sign of another encoding.
    const lumbrey::GuessedText guessed = lumbrey::DecodeGuessingEncoding(test.bytes, test.cut);
    EXPECT_EQ(guessed.encoding, test.encoding) << test.text.toStdString();
    EXPECT_EQ(guessed.text, test.text) << test.text.toStdString();
  }
}

TEST_F(Lumbrey, OnlyARegularFileIsShown) {
  writeFile(folder / "target.txt", "text");
  // The link points at a regular file yet is refused, so the check must not follow links.
  fs::create_symlink(folder / "target.txt", folder / "link.txt");
  fs::create_directory(folder / "folder.txt");
  ASSERT_EQ(mkfifo((folder / "pipe.txt").c_str(), 0600), 0);
  lumbrey::ViewerInstance instance(handOverFolder);
  // A missing file is refused with the same message form as the other cases: its name, then " is
  // not shown (" and a reason.
  for (const char* name : {"link.txt", "folder.txt", "pipe.txt", "missing.txt"}) {
    SCOPED_TRACE(name);
    show(instance, folder / name);
    EXPECT_EQ(instance.Window().ShownView(), View::Refused);
    EXPECT_TRUE(instance.Window().ViewText().startsWith(QString(name) + " is not shown ("))
        << instance.Window().ViewText().toStdString();
  }
}

TEST_F(Lumbrey, UnreadableHandOverIsSaidInTheWindow) {
  // A hand-over of two lines, which the reader does not take as a path.
  writeFile(handOverFolder / "path.txt", "two\nlines\n");
  lumbrey::ViewerInstance instance(handOverFolder);
  instance.ShowHandOver();
  // The window is shown for the failure too, so the user sees why nothing was previewed.
  EXPECT_TRUE(instance.Window().isVisible());
  EXPECT_TRUE(instance.Window().ViewText().contains("could not be taken over"))
      << instance.Window().ViewText().toStdString();
}

TEST_F(Lumbrey, HexViewShowsOffsetBytesAndCharacters) {
  // 17 bytes: a full row of 16 with an extra space after the eighth byte, then one byte padded so
  // its character column lines up. 0x01 and 0x7f print as dots.
  EXPECT_EQ(lumbrey::HexDump(QByteArray("ELF\x01\x7F", 5) + QByteArray(12, 'a')),
            "00000000  45 4c 46 01 7f 61 61 61  61 61 61 61 61 61 61 61  |ELF..aaaaaaaaaaa|\n"
            "00000010  61                                                |a|\n");
}

TEST_F(Lumbrey, PrelaunchShowsNoWindowAndASecondLaunchShowsTheNewFileInTheSameWindow) {
  writePicture(folder / "first.png", "PNG");
  writeFile(folder / "second.txt", "The second file.\n");
  lumbrey::ViewerInstance instance(handOverFolder);
  // Started ahead of time with nothing handed over, the window stays hidden.
  ASSERT_TRUE(instance.Start());
  EXPECT_FALSE(instance.Window().isVisible()) << "no window without a hand-over";

  // Writes the path, then runs a second copy of the program, which must hand the file to this
  // instance and exit with 0.
  const auto launch = [&](const fs::path& file) {
    EXPECT_FALSE(handover::WritePath(handOverFolder, file.string()));
    QProcess second;
    second.start(
        QString::fromStdString(kLumbrey),
        {"-platform", "offscreen", "--handover", QString::fromStdString(handOverFolder.string())});
    // Events are pumped here instead of blocking in waitForFinished. The running instance lives in
    // this process and must keep serving the second launch meanwhile.
    EXPECT_TRUE(runEventsUntil([&] { return second.state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    const QString name = QString::fromStdString(file.filename().string());
    // The header may change only after the second process has exited, so the check waits for it.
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

// Launched ahead of time, the previewer ends with the program that started
// it, also when that program was killed and left its folder behind, and also
// with a file on the screen: nothing of the program outlives it.
TEST_F(Lumbrey, PrelaunchedItEndsWithTheProgramThatStartedIt) {
  writeFile(folder / "shown.txt", "A file on the screen.\n");
  // Once prelaunched with no window, and once with a file handed over before start, so a window is
  // on screen.
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "a window shown" : "prelaunched");
    // Clears the path left by the previous iteration.
    fs::remove(handOverFolder / "path.txt");
    if (shown) {
      ASSERT_FALSE(handover::WritePath(handOverFolder, (folder / "shown.txt").string()));
    }
    QProcess program;  // stands in for the program that launches Lumbrey
    // sleep runs long enough that only the kill below ends it.
    program.start("sleep", {"600"});
    ASSERT_TRUE(program.waitForStarted());
    QProcess lumbrey;
    lumbrey.start(
        QString::fromStdString(kLumbrey),
        {"-platform", "offscreen", "--handover", QString::fromStdString(handOverFolder.string()),
         "--owner", QString::number(program.processId())});
    ASSERT_TRUE(lumbrey.waitForStarted());
    // The socket appears once the previewer is ready, so the kill cannot come before it watches
    // its owner.
    ASSERT_TRUE(runEventsUntil([&] { return fs::exists(handOverFolder / "Lumbrey.socket"); }));
    EXPECT_FALSE(lumbrey.waitForFinished(500)) << "it waits while the program runs";

    // SIGKILL leaves the owner no chance to clean up, so the hand-over folder stays behind.
    kill(static_cast<pid_t>(program.processId()), SIGKILL);
    ASSERT_TRUE(program.waitForFinished(30000));
    // The previewer must notice its owner is gone and end by itself, normally.
    ASSERT_TRUE(lumbrey.waitForFinished(30000));
    EXPECT_EQ(lumbrey.exitStatus(), QProcess::NormalExit);
  }
}

TEST_F(Lumbrey, ProgramRefusesAFolderThatIsNotPrivateOrNotNamed) {
  // Group read and execute make the folder no longer private, so the first case must end with exit
  // code 1.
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
    // Runs events until the process ends. Both cases expect it to stop by itself.
    ASSERT_TRUE(runEventsUntil([&] { return lumbrey.state() == QProcess::NotRunning; }));
    EXPECT_EQ(lumbrey.exitCode(), test.exitCode);
    EXPECT_TRUE(lumbrey.readAllStandardError().contains(test.message));
  }
}

}  // namespace
