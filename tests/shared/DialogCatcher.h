// Closes every message box that opens while it lives, keeping their texts.
#pragma once

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include "shared/DialogWindow.h"

class DialogCatcher {
 public:
  DialogCatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (auto* dialog = dynamic_cast<gDialogWindow*>(QApplication::activeModalWidget())) {
        messages.push_back(dialog->StaticText1->Text());
        dialog->Close();
      }
    });
    timer_.start(0);
  }
  std::vector<std::string> messages;

 private:
  QTimer timer_;
};
