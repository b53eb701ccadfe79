#include "framework/Graphics.h"
#include "framework/MenuBar.h"
#include "framework/Picture.h"
#include "shared/DialogFunctions.h"
#include "shared/DialogWindow.h"
#include "shared/LanguageStrings.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kResources = QString(TOVRIN_BUNDLE_DIR) + "/Resources";

// Runs `whileOpen` on the box once it is shown, and returns the dialog's answer.
bool withOpenDialog(const std::function<bool()>& show,
                    const std::function<void(gDialogWindow&)>& whileOpen) {
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<gDialogWindow*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QApplication::setActiveWindow(dialog);
    whileOpen(*dialog);
    if (dialog->isVisible()) QTimer::singleShot(0, [dialog] { dialog->Close(); });
  });
  return show();
}

void press(gDialogWindow& dialog, Qt::Key key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QWidget* target = QApplication::focusWidget();
  QApplication::sendEvent(target && dialog.isAncestorOf(target) ? target : &dialog, &event);
}

// Counts the times a window becomes the active one.
class ActivationCounter : public QObject {
 public:
  ActivationCounter(int& count, QWidget* window)
      : QObject(window), count_(count), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ActivationChange && window_->isActiveWindow()) ++count_;
    return false;
  }

 private:
  int& count_;
  QWidget* window_;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::PictureStore::setFolder(kResources);
    fw::MenuBar::shared().clear();
    fw::MenuBar::shared().addItem("File", "File", "FileClose", "Close", QKeySequence("Ctrl+W"));
  }
  void TearDown() override {
    fw::MenuBar::shared().clear();
    fw::PictureStore::setFolder({});
  }
};

TEST_F(DialogTest, KeysButtonsAndTheCloseItemGiveTheDocumentedAnswer) {
  const struct {
    const char* what;
    std::function<void(gDialogWindow&)> act;
    bool answer;
  } cases[] = {
      {"Return", [](gDialogWindow& d) { press(d, Qt::Key_Return); }, true},
      {"Enter", [](gDialogWindow& d) { press(d, Qt::Key_Enter); }, true},
      {"Escape", [](gDialogWindow& d) { press(d, Qt::Key_Escape); }, false},
      {"right button", [](gDialogWindow& d) { d.PushButton3[1]->click(); }, true},
      {"left button", [](gDialogWindow& d) { d.PushButton3[0]->click(); }, false},
      {"File menu Close", [](gDialogWindow&) { fw::MenuBar::shared().choose("FileClose"); }, false},
      {"Return with the left button focused",
       [](gDialogWindow& d) {
         d.PushButton3[0]->setFocus();
         press(d, Qt::Key_Return);
       },
       true},
  };
  for (const auto& c : cases) {
    bool closedByAction = false;
    const bool answer = withOpenDialog(
        [] { return gDialogFunctions::Global_Dialog("Save the results?", "Save", "Don't Save"); },
        [&](gDialogWindow& d) {
          c.act(d);
          closedByAction = !d.isVisible();
        });
    EXPECT_TRUE(closedByAction) << c.what;
    EXPECT_EQ(answer, c.answer) << c.what;
  }
}

TEST_F(DialogTest, OtherKeysLeaveTheBoxOpen) {
  bool stillOpen = false;
  const bool answer = withOpenDialog([] { return gDialogFunctions::Global_Dialog("Notice"); },
                                     [&](gDialogWindow& d) {
                                       press(d, Qt::Key_A, "a");
                                       press(d, Qt::Key_Tab);
                                       stillOpen = d.isVisible();
                                     });
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(answer) << "closed by the test, not chosen";
}

TEST_F(DialogTest, TheOKCaptionInAnyCaseLeavesOneButtonOnTheRight) {
  for (const std::string& other :
       {gVarnholtLanguageStrings::kCaption_OK(), std::string("ok"), std::string("Ok")}) {
    withOpenDialog([&] { return gDialogFunctions::Global_Dialog("", "OK", other); },
                   [&](gDialogWindow& d) {
                     EXPECT_FALSE(d.PushButton3[0]->isVisible()) << other;
                     EXPECT_FALSE(d.PushButton3[0]->isEnabled()) << other;
                     EXPECT_TRUE(d.PushButton3[1]->isVisible());
                     EXPECT_EQ(d.PushButton3[1]->text(), "OK");
                     EXPECT_EQ(d.PushButton3[1]->geometry(), QRect(160, 175, 130, 30));
                   });
  }
}

TEST_F(DialogTest, TheQuitQuestionShowsCancelOnTheLeftAndQuitOnTheRight) {
  withOpenDialog(
      [] {
        return gDialogFunctions::Global_Dialog(
            gVarnholtLanguageStrings::kCaption_Areyousureyouwishtoquit(),
            gVarnholtLanguageStrings::kCaption_Quit(), gVarnholtLanguageStrings::kCaption_Cancel());
      },
      [](gDialogWindow& d) {
        EXPECT_EQ(d.PushButton3[0]->text(), "Cancel");
        EXPECT_EQ(d.PushButton3[0]->geometry().left(), 10);
        EXPECT_TRUE(d.PushButton3[0]->isVisible());
        EXPECT_EQ(d.PushButton3[1]->text(), "Quit");
        EXPECT_EQ(d.StaticText1->Text(), "Are you sure you wish to quit the program ?");
        EXPECT_EQ(d.windowTitle().toStdString(), "Tovrin 7");
      });
}

TEST_F(DialogTest, HeightGrowsTwentyPointsPerStartedTextWidth) {
  const struct {
    double width;
    int height;
  } rows[] = {{0, 220}, {1, 240}, {280, 240}, {281, 260}, {560, 260}, {561, 280}};
  for (const auto& row : rows)
    EXPECT_EQ(gDialogFunctions::DialogHeightForWidth(row.width), row.height) << row.width;
  EXPECT_EQ(gDialogFunctions::DialogHeight(""), 220);

  // Line breaks count only by their width: paragraphs do not add lines.
  const std::string paragraphs = "First paragraph.\rSecond paragraph.\rThird.";
  QImage scratch(10, 10, QImage::Format_RGB32);
  fw::Graphics g(&scratch);
  g.setTextFont("SmallSystem");
  EXPECT_EQ(gDialogFunctions::DialogHeight(paragraphs),
            gDialogFunctions::DialogHeightForWidth(g.StringWidth(paragraphs)));
  EXPECT_EQ(gDialogFunctions::DialogHeight(paragraphs), 240);
}

TEST_F(DialogTest, AGrownBoxKeepsTheIconAndMovesTheButtonsDown) {
  gDialogWindow dialog("message", 260, "OK", "Cancel");
  EXPECT_EQ(dialog.Height(), 260);
  EXPECT_EQ(dialog.Width(), 300);
  EXPECT_EQ(dialog.Canvas1->geometry(), QRect(86, 9, 128, 128));
  EXPECT_EQ(dialog.StaticText1->geometry(), QRect(10, 145, 280, 65));
  EXPECT_EQ(dialog.PushButton3[1]->geometry(), QRect(160, 215, 130, 30));
  EXPECT_EQ(dialog.PushButton3[0]->geometry(), QRect(10, 215, 130, 30));
  EXPECT_FALSE(dialog.result);
}

TEST_F(DialogTest, ComingBackToTheFrontWhenAnotherWindowIsActivated) {
  QWidget other;
  other.show();
  bool inFront = false;
  withOpenDialog([] { return gDialogFunctions::Global_Dialog("Stay in front"); },
                 [&](gDialogWindow& d) {
                   QApplication::setActiveWindow(&other);
                   QApplication::processEvents();
                   inFront = QApplication::activeWindow() == &d;
                 });
  EXPECT_TRUE(inFront);
}

// A box opened while another is open: the first stays behind it, brought
// forward at most once, and both calls return with their own answers.
TEST_F(DialogTest, TwoNestedBoxesBothReturnAndTheFirstWaitsBehind) {
  int outerActivations = 0;
  bool innerAnswer = true;
  bool innerWasInFront = false;
  const bool outerAnswer = withOpenDialog(
      [] { return gDialogFunctions::Global_Dialog("First question", "Yes", "No"); },
      [&](gDialogWindow& outer) {
        outer.installEventFilter(new ActivationCounter(outerActivations, &outer));
        QTimer::singleShot(0, [&] {
          auto* inner = dynamic_cast<gDialogWindow*>(QApplication::activeModalWidget());
          ASSERT_NE(inner, nullptr);
          ASSERT_NE(inner, &outer);
          QApplication::setActiveWindow(inner);
          // Rounds enough for a box that fights for the front to have done so many times.
          for (int round = 0; round < 50; ++round) QApplication::processEvents();
          innerWasInFront = QApplication::activeWindow() == inner;
          inner->PushButton3[0]->click();
        });
        innerAnswer = gDialogFunctions::Global_Dialog("Second question", "Yes", "No");
        QApplication::setActiveWindow(&outer);
        outer.PushButton3[1]->click();
      });
  EXPECT_TRUE(innerWasInFront);
  EXPECT_FALSE(innerAnswer) << "the inner box's left button";
  EXPECT_TRUE(outerAnswer) << "the outer box's right button";
  EXPECT_LE(outerActivations, 2) << "the outer box came forward over the inner one";
}

// The box as the user sees it: its icon, the message and both buttons.
TEST_F(DialogTest, ScreenshotShowsIconTextAndButtons) {
  QImage shot;
  withOpenDialog(
      [] {
        return gDialogFunctions::Global_Dialog("The disk could not be read.", "Try Again",
                                               "Cancel");
      },
      [&](gDialogWindow& d) { shot = d.grab().toImage(); });
  ASSERT_FALSE(shot.isNull());
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  const QString file = folder + "/dialog.png";
  EXPECT_TRUE(shot.save(file));
  const double scale = shot.devicePixelRatio();
  const int menu = shot.height() / scale - 240;  // the menu bar above the content
  auto at = [&](int x, int y) { return QColor(shot.pixel(x * scale, (y + menu) * scale)); };
  EXPECT_NE(at(150, 73), QColor(Qt::white)) << "the action icon is drawn";
  EXPECT_EQ(at(5, 5), QColor(Qt::white)) << "white background";
  int darkInText = 0;
  for (int x = 10; x < 290; ++x)
    for (int y = 145; y < 170; ++y) darkInText += at(x, y).lightness() < 128;
  EXPECT_GT(darkInText, 20) << "the message is drawn";
}

TEST_F(DialogTest, AMissingIconLeavesTheCanvasBlankAndTheBoxWorking) {
  QTemporaryDir empty;
  fw::PictureStore::setFolder(empty.path());
  QImage canvas;
  const bool answer = withOpenDialog([] { return gDialogFunctions::Global_Dialog("No icon"); },
                                     [&](gDialogWindow& d) {
                                       canvas = d.Canvas1->grab().toImage();
                                       press(d, Qt::Key_Return);
                                     });
  EXPECT_TRUE(answer);
  EXPECT_EQ(QColor(canvas.pixel(canvas.width() / 2, canvas.height() / 2)), QColor(Qt::white));
}

}  // namespace
