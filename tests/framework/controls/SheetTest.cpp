/*
 * Opens a sheet inside a visible owner window and checks how it attaches. The sheet becomes a
 * window-modal child of the owner, hangs from the owner's top edge and becomes the active modal
 * widget. Escape runs the cancel button's Action but leaves the sheet open. Only Close hides it
 * and releases the modality.
 */
#include "framework/Buttons.h"
#include "framework/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

TEST(FrameworkControlsSheet, HangsOverItsOwnerAndBlocksItUntilClosed) {
  fw::Window owner;
  owner.setContentSize(510, 406);
  owner.Show();

  fw::Window sheet(nullptr, false);
  sheet.setContentSize(400, 170);
  auto* stop = new fw::PushButton("Stop");
  sheet.place(stop, 10, 130, 380, 30);
  stop->SetDefault(true);
  stop->SetCancel(true);
  int stops = 0;
  stop->Action = [&] { ++stops; };
  sheet.ShowWithin(owner.content());

  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.parentWidget(), &owner);
  EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
  EXPECT_EQ(QApplication::activeModalWidget(), &sheet);
  EXPECT_EQ(sheet.frameGeometry().top(), owner.geometry().top())
      << "hangs from the owner's title bar";
  // Escape reaches Stop because SetCancel marked it; the stops counter shows Action ran exactly
  // once.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&sheet, &escape);
  EXPECT_EQ(stops, 1);
  EXPECT_TRUE(sheet.isVisible()) << "the owner closes the sheet, not the key";

  // After Close, no modal widget should be left active, and the owner stays visible.
  sheet.Close();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(owner.isVisible());
}
