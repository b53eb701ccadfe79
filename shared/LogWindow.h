// LogWindow: the floating window that shows log lines as they come, when the
// user asked for the log on screen. There is at most one; it keeps the lines
// only in its text area, so closing it drops them, and the next line opens a
// new, empty window.
#pragma once

#include <string_view>

#include "framework/TextControls.h"
#include "framework/Window.h"

class LogWindow : public fw::Window {
 public:
  // The open log window, or a new one (shown at once) when none is open.
  static LogWindow& Instance();
  // The open log window, or nullptr.
  static LogWindow* Open();

  fw::TextArea* EditField1 = nullptr;

  // Adds text at the end of the lines and shows the newest line.
  void Append(std::string_view text);

 protected:
  void Event_Close() override;

 private:
  LogWindow();
};
