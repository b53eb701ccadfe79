// The format manager as a user drives it: opened with the explore window's
// formats button, examples offered through File > Open, the learner started
// with Process; and the custom formats the account's file keeps.
#pragma once

#include <string>
#include <vector>

#include "tests/endtoend/EndToEndFixture.h"

class ThrowawayAccount;

namespace endtoend {

inline const std::string kFormatManager = "^File Types To Include$";
constexpr VirtualDesktop::Area kFormatManagerWindow = {0, kMenuBar, 790, 588};
// Its list of built-in formats.
constexpr VirtualDesktop::Area kBuiltInFormats = {15, 30 + kMenuBar, 500, 250};

// Opens the format manager from the explore window; its id, once its
// built-in list has settled; empty (and a failure) when it did not open.
std::string OpenFormatManager(EndToEnd& flow, const std::string& explore);

// Offers each file to the learner through File > Open and its dialog, one
// after the other; false (and a failure) when a dialog did not take one.
bool OfferExamples(EndToEnd& flow, const std::string& manager,
                   const std::vector<std::string>& paths);

// Presses Process once the listed examples have settled.
void StartLearning(EndToEnd& flow, const std::string& manager);

// The account's custom-format file, and the names of the formats it holds.
std::string CustomFormatsFile(const ThrowawayAccount& account);
std::vector<std::string> SavedFormatNames(const std::string& file);

}  // namespace endtoend
