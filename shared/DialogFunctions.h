// gDialogFunctions: the one way the program tells the user something or asks
// a yes-or-no question. Each call blocks until the box is closed (other
// windows, timers and cooperative threads keep running meanwhile). One box
// at a time: a call made while another box is open waits until that one has
// closed (fw::DialogTurn); one made as the program ends shows nothing and
// gives the Cancel answer. A test answers it through fw::DialogSeam with the
// caption of the button to press.
#pragma once

#include <string>

namespace gDialogFunctions {

// The box's picture: the caution picture ("iconaction") for questions and
// warnings, the information picture ("iconinformation") for an ending that
// went well.
enum class Tone { Caution, WentWell };

// caption1 on the default (right) button, caption2 on the other (left) one;
// no left button when caption2 is the OK caption (any letter case). True for
// the right button, Return or Enter; false for the left button, Escape or
// File > Close.
bool Global_Dialog(const std::string& message, const std::string& caption1,
                   const std::string& caption2, Tone tone = Tone::Caution);
// Three buttons: caption1 on the default (right) button, caption2 in the
// middle, caption3 on the left. 1, 2 or 3 for the button pressed; Return and
// Enter give 1, Escape and File > Close 2.
int Global_Dialog(const std::string& message, const std::string& caption1,
                  const std::string& caption2, const std::string& caption3);
// One OK button.
bool Global_Dialog(const std::string& message, Tone tone = Tone::Caution);

// The box's height for a message: 220, plus 20 for each 280 pixels (or part
// of them) of the message's width in the small system font. Line breaks in
// the message add nothing.
int DialogHeight(const std::string& message);
int DialogHeightForWidth(double messageWidth);

// Sends the preferences file's write failures to the user through the box.
void ReportPreferencesFailures();

}  // namespace gDialogFunctions
