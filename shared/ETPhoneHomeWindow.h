// ETPhoneHomeWindow: the "New Version" window. It offers the product page in
// the browser and a box to switch future checks off; shown (not modally) as
// soon as it is made, and gone once closed. Like every alert it shows no menu
// bar; File > Close (Ctrl+W) closes it.
#pragma once

#include "framework/TextControls.h"
#include "framework/Window.h"

class QCheckBox;
class QPushButton;

class ETPhoneHomeWindow : public fw::Window {
 public:
  ETPhoneHomeWindow();

  fw::StaticText* StaticText1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QPushButton* PushButton1 = nullptr;

 protected:
  void Event_Close() override;

 private:
  void CreateControls();
  void CheckBox1_Action();
  void PushButton1_Action();
};
