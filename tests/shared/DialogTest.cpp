/*
 * Tests the modal message box by opening it through gDialogFunctions::Global_Dialog and acting on
 * it from zero-delay timers that fire inside the box's own modal loop. Those timers press keys,
 * click buttons or choose menu items, then check the returned answer, the layout, the pictures and
 * the clipboard. Before each test the DialogTest fixture points the picture store at the bundled
 * resources and fills the shared menu bar with File Close (Ctrl+W) and Edit Copy (Ctrl+C); after
 * each test it clears both. DialogQueue builds on the fixture to check that a message arriving
 * from a timer or an fw::Thread waits until the open box has closed. Some tests save screenshots
 * under the build folder.
 */
#include "framework/Graphics.h"
#include "framework/MenuBar.h"
#include "framework/Picture.h"
#include "framework/Thread.h"
#include "shared/DialogFunctions.h"
#include "shared/DialogWindow.h"
#include "shared/LanguageStrings.h"
#include "tests/support/EventLoop.h"
#include "tests/shared/BundleResources.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs `whileOpen` on the box once it is shown, and returns the dialog's answer.
bool withOpenDialog(const std::function<bool()>& show,
                    const std::function<void(gDialogWindow&)>& whileOpen) {
  // A zero-delay timer fires only once an event loop runs, and here that loop is the modal loop
  // inside show(), so the box is already the active modal widget when this lambda runs.
  QTimer::singleShot(0, [&] {
    auto* dialog = dynamic_cast<gDialogWindow*>(QApplication::activeModalWidget());
    // ASSERT_NE inside a lambda ends only the lambda, not the whole test.
    ASSERT_NE(dialog, nullptr);
    // Making the box the active window lets focus-based key delivery, from press and from
    // QTest::keyClick, reach it.
    QApplication::setActiveWindow(dialog);
    whileOpen(*dialog);
    // If whileOpen left the box open, it is closed on a later turn so that show() returns. Tests
    // that leave the box open then receive whatever answer Close gives, which is false in
    // OtherKeysLeaveTheBoxOpen.
    if (dialog->isVisible()) QTimer::singleShot(0, [dialog] { dialog->Close(); });
  });
  return show();
}

// The key goes to the focused widget when it lies inside the dialog, and to the dialog itself
// otherwise. sendEvent delivers it synchronously, so its effect can be checked on the very next
// line.
void press(gDialogWindow& dialog, Qt::Key key, const QString& text = {}) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
  QWidget* target = QApplication::focusWidget();
  QApplication::sendEvent(target && dialog.isAncestorOf(target) ? target : &dialog, &event);
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fw::PictureStore::setFolder(kResources);
    fw::MenuBar::shared().clear();
    // Tests rely on these entries: "FileClose" is chosen by its id, and the Ctrl+W and Ctrl+C
    // shortcuts are pressed directly.
    fw::MenuBar::shared().addItem("File", "File", "FileClose", "Close", QKeySequence("Ctrl+W"));
    fw::MenuBar::shared().addItem("Edit", "Edit", "EditCopy", "Copy", QKeySequence("Ctrl+C"));
  }
  void TearDown() override {
    fw::MenuBar::shared().clear();
    fw::PictureStore::setFolder({});
  }
};

// Each row pairs one action with the answer Global_Dialog must return: true for Return, Enter and
// the right button, which holds the first caption ("Save"), and false for every way of closing
// without choosing.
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
      {"Ctrl+W", [](gDialogWindow& d) { QTest::keyClick(&d, Qt::Key_W, Qt::ControlModifier); },
       false},
      {"Return with the left button focused",
       [](gDialogWindow& d) {
         // Moving focus onto the left button must not turn Return into a click on it; the answer
         // stays true.
         d.PushButton3[0]->setFocus();
         press(d, Qt::Key_Return);
       },
       true},
  };
  for (const auto& c : cases) {
    // This flag is read right after the action and before withOpenDialog's fallback Close, so it
    // records whether the action itself closed the box.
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
                                       // A printable key and Tab must both leave the box open. The
                                       // false answer then comes from the helper's fallback Close.
                                       press(d, Qt::Key_A, "a");
                                       press(d, Qt::Key_Tab);
                                       stillOpen = d.isVisible();
                                     });
  EXPECT_TRUE(stillOpen);
  EXPECT_FALSE(answer) << "closed by the test, not chosen";
}

TEST_F(DialogTest, TheOKCaptionInAnyCaseLeavesOneButtonOnTheRight) {
  // Whether the second caption is the language string, "ok" or "Ok", it is treated as a second OK.
  // The left button is then hidden and disabled, leaving a single OK.
  for (const std::string& other :
       {gVarnholtLanguageStrings::kCaption_OK(), std::string("ok"), std::string("Ok")}) {
    withOpenDialog([&] { return gDialogFunctions::Global_Dialog("", "OK", other); },
                   [&](gDialogWindow& d) {
                     EXPECT_FALSE(d.PushButton3[0]->isVisible()) << other;
                     EXPECT_FALSE(d.PushButton3[0]->isEnabled()) << other;
                     EXPECT_TRUE(d.PushButton3[1]->isVisible());
                     EXPECT_EQ(d.PushButton3[1]->text(), "OK");
                     // In the default 220-high box the button row's top is 220 - 45 = 175, the
                     // same offset that ThreeButtonsKeepTheirOwnPlacesInAGrownBox uses.
                     EXPECT_EQ(d.PushButton3[1]->geometry(), QRect(160, 175, 130, 30));
                   });
  }
}

// Questions and warnings show the caution picture, an ending that went well
// the information picture.
TEST_F(DialogTest, TheToneChoosesThePicture) {
  const struct {
    const char* what;
    std::function<bool()> show;
    std::string picture;
    QColor colour;  // the picture's main colour, at its centre's left
  } cases[] = {
      {"a question",
       [] { return gDialogFunctions::Global_Dialog("Save the results?", "Save", "Don't Save"); },
       "iconaction", QColor(230, 150, 30)},
      {"a warning", [] { return gDialogFunctions::Global_Dialog("The disk is full."); },
       "iconaction", QColor(230, 150, 30)},
      {"an ending that went well",
       [] {
         return gDialogFunctions::Global_Dialog("Completed", gDialogFunctions::Tone::WentWell);
       },
       "iconinformation", QColor(60, 120, 210)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string picture;
    QColor drawn;
    withOpenDialog(c.show, [&](gDialogWindow& d) {
      picture = d.PictureName();
      // Point (40, 85) in the 128-by-128 canvas lies left of and below its centre at (64, 64).
      // Comparing only the hue, within 25 degrees, tolerates shading and scaling of the picture.
      drawn = QColor(d.Canvas1->grab().toImage().pixel(40, 85));
    });
    EXPECT_EQ(picture, c.picture);
    EXPECT_LT(std::abs(drawn.hue() - c.colour.hue()), 25) << drawn.name().toStdString();
  }
}

// The quit question as the user sees it: no menu bar inside the box (Ctrl+W
// still closes it, as the table above shows).
TEST_F(DialogTest, TheQuitQuestionShowsNoMenuBar) {
  QImage shot;
  withOpenDialog(
      [] {
        return gDialogFunctions::Global_Dialog(
            gVarnholtLanguageStrings::kCaption_Areyousureyouwishtoquit(),
            gVarnholtLanguageStrings::kCaption_Quit(), gVarnholtLanguageStrings::kCaption_Cancel());
      },
      [&](gDialogWindow& d) {
        // The box must carry no menu bar of its own, yet Ctrl+W still closes it through the shared
        // menu.
        EXPECT_EQ(d.findChild<QMenuBar*>(), nullptr);
        shot = d.grab().toImage();
      });
  // TOVRIN_BINARY_DIR comes from the build. mkpath creates any missing folders and also succeeds
  // when they already exist.
  const QString folder = QString(TOVRIN_BINARY_DIR) + "/screenshots";
  QDir().mkpath(folder);
  EXPECT_TRUE(shot.save(folder + "/quit-question.png"));
  // Dividing by devicePixelRatio turns device pixels into logical ones. For widths from 1 to 280,
  // DialogHeightForWidth gives 240, the height of the box alone.
  EXPECT_EQ(shot.height() / shot.devicePixelRatio(), 240) << "the box and nothing above it";
}

TEST_F(DialogTest, TheQuitQuestionShowsCancelOnTheLeftAndQuitOnTheRight) {
  withOpenDialog(
      [] {
        return gDialogFunctions::Global_Dialog(
            gVarnholtLanguageStrings::kCaption_Areyousureyouwishtoquit(),
            gVarnholtLanguageStrings::kCaption_Quit(), gVarnholtLanguageStrings::kCaption_Cancel());
      },
      [](gDialogWindow& d) {
        // Global_Dialog puts the second caption ("Cancel") on PushButton3[0] at x 10 and the first
        // caption ("Quit") on PushButton3[1].
        EXPECT_EQ(d.PushButton3[0]->text(), "Cancel");
        EXPECT_EQ(d.PushButton3[0]->geometry().left(), 10);
        EXPECT_TRUE(d.PushButton3[0]->isVisible());
        EXPECT_EQ(d.PushButton3[1]->text(), "Quit");
        EXPECT_EQ(d.StaticText1->Text(), "Are you sure you wish to quit the program ?");
        EXPECT_EQ(d.windowTitle().toStdString(), "Tovrin 7");
      });
}

// The rows fit 220 + 20 × ceil(width / 280). Zero gives 220; 1 through 280 give 240; 281 gives
// 260; 561 gives 280.
TEST_F(DialogTest, HeightGrowsTwentyPointsPerStartedTextWidth) {
  const struct {
    double width;
    int height;
  } rows[] = {{0, 220}, {1, 240}, {280, 240}, {281, 260}, {560, 260}, {561, 280}};
  for (const auto& row : rows)
    EXPECT_EQ(gDialogFunctions::DialogHeightForWidth(row.width), row.height) << row.width;
  // An empty text measures 0 wide, so it takes the 220 base height.
  EXPECT_EQ(gDialogFunctions::DialogHeight(""), 220);

  // Line breaks count only by their width: paragraphs do not add lines.
  const std::string paragraphs = "First paragraph.\rSecond paragraph.\rThird.";
  // The scratch image only gives Graphics a device to measure on. The test measures with the
  // SmallSystem font, whose widths DialogHeight is expected to match.
  QImage scratch(10, 10, QImage::Format_RGB32);
  fw::Graphics g(&scratch);
  g.setTextFont("SmallSystem");
  EXPECT_EQ(gDialogFunctions::DialogHeight(paragraphs),
            gDialogFunctions::DialogHeightForWidth(g.StringWidth(paragraphs)));
  // 240 means that all three paragraphs together measure between 1 and 280 wide.
  EXPECT_EQ(gDialogFunctions::DialogHeight(paragraphs), 240);
}

TEST_F(DialogTest, AGrownBoxKeepsTheIconAndMovesTheButtonsDown) {
  // A box grown to 260 keeps its icon at the top, with the canvas centre at 86 + 64 = 150, half of
  // the 300 width. The text stays at y 145, and both buttons drop to 260 - 45 = 215.
  gDialogWindow dialog("message", 260, "OK", "Cancel");
  EXPECT_EQ(dialog.Height(), 260);
  EXPECT_EQ(dialog.Width(), 300);
  EXPECT_EQ(dialog.Canvas1->geometry(), QRect(86, 9, 128, 128));
  EXPECT_EQ(dialog.StaticText1->geometry(), QRect(10, 145, 280, 65));
  EXPECT_EQ(dialog.PushButton3[1]->geometry(), QRect(160, 215, 130, 30));
  EXPECT_EQ(dialog.PushButton3[0]->geometry(), QRect(10, 215, 130, 30));
  // result stays false until a button or key gives an answer.
  EXPECT_FALSE(dialog.result);
}

// Save, Cancel and Don't Save side by side, none over another, also in a
// box grown for a longer text.
TEST_F(DialogTest, ThreeButtonsKeepTheirOwnPlacesInAGrownBox) {
  for (const int height : {220, 260}) {
    SCOPED_TRACE(height);
    gDialogWindow dialog("message", height, "Save", "Cancel", "Don't Save");
    // Three 90-wide buttons with 5-point gaps start at 10, 105 and 200. The last ends at 290,
    // leaving a 10-point margin in the 300 width. The third caption ("Don't Save") takes the
    // leftmost place.
    const int top = height - 45;
    EXPECT_EQ(dialog.PushButton3[2]->geometry(), QRect(10, top, 90, 30));
    EXPECT_EQ(dialog.PushButton3[0]->geometry(), QRect(105, top, 90, 30));
    EXPECT_EQ(dialog.PushButton3[1]->geometry(), QRect(200, top, 90, 30));
  }
}

TEST_F(DialogTest, ComingBackToTheFrontWhenAnotherWindowIsActivated) {
  QWidget other;
  other.show();
  bool inFront = false;
  withOpenDialog([] { return gDialogFunctions::Global_Dialog("Stay in front"); },
                 [&](gDialogWindow& d) {
                   // processEvents lets the box react to losing activation; the expectation is
                   // that it takes activation back before the loop returns.
                   QApplication::setActiveWindow(&other);
                   QApplication::processEvents();
                   inFront = QApplication::activeWindow() == &d;
                 });
  EXPECT_TRUE(inFront);
}

// One question at a time: a message that arrives while a box is open, from
// the event loop (a timer, a tool's line) or from a cooperative thread, waits
// until that box has closed; the two are never on the screen together, and
// each call returns its own answer.
class DialogQueue : public DialogTest {
 protected:
  // Every message box on the screen.
  static std::vector<gDialogWindow*> shownBoxes() {
    std::vector<gDialogWindow*> boxes;
    // topLevelWidgets also lists hidden windows, hence the isVisible filter.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* box = dynamic_cast<gDialogWindow*>(widget); box && box->isVisible())
        boxes.push_back(box);
    return boxes;
  }

  // Asks the quit question; while it is open, `postMessage` makes the
  // message arrive. The test's hand then answers whatever box is on the
  // screen, the question with Cancel, the message with OK, noting what it saw.
  void askWhileAMessageArrives(const std::function<void()>& postMessage) {
    bool posted = false;
    QTimer hand;
    // The timer ticks on every turn of the question's modal loop. It records each new combination
    // of visible boxes and answers the message with OK (index 1). On the first tick that shows the
    // question alone, it posts the message; later it cancels the question.
    hand.callOnTimeout([&] {
      const std::vector<gDialogWindow*> boxes = shownBoxes();
      if (boxes.empty()) return;
      std::string seen;
      for (gDialogWindow* box : boxes)
        seen += (seen.empty() ? "" : " + ") + box->StaticText1->Text();
      // A screen is recorded only when it differs from the last one, so repeated ticks add
      // nothing. Two boxes shown at once would appear as "Quit? + Completed".
      if (screens.empty() || screens.back() != seen) screens.push_back(seen);
      gDialogWindow* box = boxes.front();
      if (box->StaticText1->Text() != "Quit?") return box->PushButton3[1]->click();
      if (!posted) {
        posted = true;
        postMessage();
        return;
      }
      // Twenty ticks give a message that failed to queue enough turns to open over the question,
      // where the screens check would catch it.
      if (++roundsWithTheQuestion < 20) return;  // the message has had its chance to push in
      box->PushButton3[0]->click();
    });
    hand.start(0);
    questionAnswer = gDialogFunctions::Global_Dialog("Quit?", "Quit", "Cancel");
    order.push_back("question answered");
    // The queued message opens only after the question has closed. The event loop therefore runs
    // on, with the hand timer still alive to click OK, until the message's call has returned too.
    ASSERT_TRUE(runEventsUntil([&] { return order.size() == 2; }));
  }

  std::vector<std::string> screens;  // what stood on the screen, in turn
  std::vector<std::string> order;    // which call returned when
  // questionAnswer starts true and messageAnswer false, the opposite of the expected results, so
  // the checks pass only when each call stores its own answer.
  bool questionAnswer = true, messageAnswer = false;
  int roundsWithTheQuestion = 0;
};

TEST_F(DialogQueue, AMessageArrivingFromTheEventLoopWaitsForTheOpenQuestion) {
  askWhileAMessageArrives([this] {
    QTimer::singleShot(0, [this] {
      messageAnswer = gDialogFunctions::Global_Dialog("Completed");
      order.push_back("message answered");
    });
  });
  // The two texts appear one after the other and never together.
  EXPECT_EQ(screens, (std::vector<std::string>{"Quit?", "Completed"}));
  EXPECT_FALSE(questionAnswer) << "the question's own Cancel";
  EXPECT_TRUE(messageAnswer) << "the message's own OK";
  EXPECT_EQ(order.size(), 2u);
}

TEST_F(DialogQueue, AMessageFromAThreadWaitsForTheOpenQuestion) {
  fw::Thread thread;
  thread.OnRun([this] {
    messageAnswer = gDialogFunctions::Global_Dialog("Completed");
    order.push_back("message answered");
  });
  askWhileAMessageArrives([&] { thread.Run(); });
  EXPECT_EQ(screens, (std::vector<std::string>{"Quit?", "Completed"}));
  EXPECT_FALSE(questionAnswer);
  EXPECT_TRUE(messageAnswer);
  // The question's caller returned first, so the thread's wait for its turn did not block the main
  // thread.
  EXPECT_EQ(order, (std::vector<std::string>{"question answered", "message answered"}))
      << "the thread's box waited without holding up the question's caller";
}

// A thread that waits for the turn and is stopped meanwhile shows nothing
// and leaves no one waiting: the next message opens at once.
TEST_F(DialogQueue, AThreadStoppedWhileItWaitsShowsNothing) {
  fw::Thread thread;
  bool threadShowed = false;
  thread.OnRun([&] {
    gDialogFunctions::Global_Dialog("Never shown");
    threadShowed = true;
  });
  const bool answer = withOpenDialog([] { return gDialogFunctions::Global_Dialog("First"); },
                                     [&](gDialogWindow& first) {
                                       thread.Run();
                                       // Twenty loop turns let the thread start and reach its wait
                                       // behind the open "First" box before it is killed.
                                       for (int round = 0; round < 20; ++round)
                                         QApplication::processEvents();
                                       thread.Kill();
                                       first.PushButton3[1]->click();
                                     });
  EXPECT_TRUE(answer);
  EXPECT_FALSE(threadShowed);
  // After Kill the thread must report NotRunning and must not have reached the line after its
  // Global_Dialog call.
  EXPECT_EQ(thread.State(), fw::ThreadState::NotRunning);
  bool shown = false;
  // A box that opens at once shows that the killed thread left nothing waiting in the queue.
  withOpenDialog([] { return gDialogFunctions::Global_Dialog("Next"); },
                 [&](gDialogWindow& next) { shown = next.StaticText1->Text() == "Next"; });
  EXPECT_TRUE(shown);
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
  // The grab may include a menu bar above the 240-high content. Its logical height is added to
  // every y so that coordinates match the box's own layout.
  const int menu = shot.height() / scale - 240;  // the menu bar above the content
  auto at = [&](int x, int y) { return QColor(shot.pixel(x * scale, (y + menu) * scale)); };
  // (150, 73) lies inside the 128-by-128 icon canvas placed at (86, 9).
  EXPECT_NE(at(150, 73), QColor(Qt::white)) << "the action icon is drawn";
  EXPECT_EQ(at(5, 5), QColor(Qt::white)) << "white background";
  int darkInText = 0;
  // This area matches the text field's place at x 10, width 280, from y 145. More than 20 dark
  // pixels there means text was drawn.
  for (int x = 10; x < 290; ++x)
    for (int y = 145; y < 170; ++y) darkInText += at(x, y).lightness() < 128;
  EXPECT_GT(darkInText, 20) << "the message is drawn";
}

TEST_F(DialogTest, AMissingIconLeavesTheCanvasBlankAndTheBoxWorking) {
  QTemporaryDir empty;
  // An empty temporary folder as the picture store makes the icon lookup fail. The canvas must
  // stay white while Return still answers true.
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

// Ctrl+C copies the message, its lines as lines, and leaves the box open for its answer.
TEST_F(DialogTest, CtrlCCopiesTheMessageAndTheBoxStaysOpen) {
  // Clearing the clipboard first keeps a text left by an earlier run from passing the check.
  QApplication::clipboard()->clear();
  bool stayedOpen = false;
  const bool answer = withOpenDialog(
      [] {
        return gDialogFunctions::Global_Dialog("3 of 4 files were copied.\r\rSave them?",
                                               "Save", "Don't Save");
      },
      [&](gDialogWindow& d) {
        QTest::keyClick(&d, Qt::Key_C, Qt::ControlModifier);
        stayedOpen = d.isVisible();
        press(d, Qt::Key_Return);
      });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(answer) << "the box still took its answer";
  // The message's carriage returns arrive on the clipboard as newlines, so "\r\r" becomes an empty
  // line between the two sentences.
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(),
            "3 of 4 files were copied.\n\nSave them?");
}
