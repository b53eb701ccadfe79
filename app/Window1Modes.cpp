// Window1: choosing a mode and turning the pages.
#include "app/Window1.h"

#include "framework/Picture.h"
#include "shared/LanguageStrings.h"
#include "shared/LogModule.h"

namespace texts = gVarnholtLanguageStrings;

void Window1::buttons_Open(int index) { InitialiseButton(index); }

// Gives the picture button of mode index its picture, mask and help text from the table; any other
// index is ignored.
void Window1::InitialiseButton(int index) {
  const struct {
    const char* picture;
    const char* mask;
    std::string help;
  } modes[] = {{"iconundelete", "iconundeletemask", texts::kText_ButtonUndelete()},
               {"buttonicon", "buttoniconmask", texts::kText_ButtonSalvage()},
               {"iconbase_find", "iconbase_find_mask", texts::kText_ButtonExpertSalvage()}};
  if (index < 0 || index > 2) return;
  const auto& mode = modes[index];
  buttons[static_cast<size_t>(index)]->Setup(fw::PictureStore::get(mode.picture),
                                             fw::PictureStore::get(mode.mask), nullptr, nullptr, "",
                                             mode.help, nullptr, nullptr, false, nullptr);
}

// Whichever button asks, the whole content and all three buttons are repainted.
void Window1::buttons_RefreshWindow(int) {
  content()->update();
  for (gCanvasButton* button : buttons) button->update();
}

// A picture button chooses its mode's radio, then turns to that mode's device page.
void Window1::buttons_Action(int index) {
  rad[static_cast<size_t>(index)]->SetValue(true);
  MoveToStage2();
}

void Window1::rad_Action(int) {
  for (size_t i = 0; i < 3; ++i) desc[i]->setEnabled(rad[i]->Value());
  MoveToStage2();
}

bool Window1::PushButton2_MouseDown() {
  for (size_t i = 0; i < 3; ++i) PushB[i]->setEnabled(PopupMenu1[i]->SelCount() == 1);
  return false;
}

void Window1::PushButton2_Action() { MoveToStage2(); }

// The first chosen radio i opens page i + 1; with none chosen the page stays.
void Window1::MoveToStage2() {
  for (int i = 0; i < 3; ++i)
    if (rad[static_cast<size_t>(i)]->Value()) {
      PagePanel1->SetValue(i + 1);
      return;
    }
}

// A device page focuses its list, the mode page nothing; the slide is repainted either way.
void Window1::PagePanel1_Change() {
  const int page = PagePanel1->Value();
  if (page > 0) PopupMenu1[static_cast<size_t>(page - 1)]->setFocus();
  Canvas2->update();
}

void Window1::prevbutton_Action(int) { PagePanel1->SetValue(0); }

void Window1::PopupMenu1_Change(int index) {
  PushB[static_cast<size_t>(index)]->setEnabled(PopupMenu1[static_cast<size_t>(index)]->SelCount() >
                                                0);
}
