// One question at a time. A message box takes the turn before it opens and
// gives it back as it closes; a box that would open while another holds the
// turn waits until that one has closed, so two boxes never stand over each
// other and a click meant for one never hits the other.
//
// While it waits, everything else goes on: a cooperative thread yields to
// the others, code on the event loop runs a nested loop of its own. When the
// program ends meanwhile (the event loop is told to exit), the wait gives up
// and the box is not shown.
#pragma once

#include <QObject>

class QDialog;

namespace fw {

class DialogTurn {
 public:
  // Waits for the turn and takes it; see Taken().
  DialogTurn();
  // Gives the turn back, unless the box has done so as it closed.
  ~DialogTurn();
  DialogTurn(const DialogTurn&) = delete;
  DialogTurn& operator=(const DialogTurn&) = delete;

  // False when the wait gave up: the program is ending.
  bool Taken() const { return taken_; }

  // Gives the turn back when `box` closes, which can be well before the code
  // that opened it runs again (a nested loop of a later box may lie between).
  void ReleaseWhenClosed(QDialog& box);

 private:
  void release();

  bool taken_ = false;
  QMetaObject::Connection closing_;
};

}  // namespace fw
