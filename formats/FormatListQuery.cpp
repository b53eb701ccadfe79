// The scanner's format-list query: the scanner lists its built-in formats
// of the filter's categories in the window's administrator shell.
#include "formats/FormatNames.h"
#include "formats/FormatTexts.h"
#include "formats/PellmarFormatsWindow.h"
#include "formats/SalvageState.h"
#include "base/Text.h"
#include "privileged/RefusalTexts.h"
#include "shared/DialogFunctions.h"
#include "shared/LogModule.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"

namespace {

constexpr std::string_view kShellReason = "Formats Shell";
constexpr std::string_view kPrompt = "Dastrel,prompt:";
// bash prints it when the scanner has ended, with its exit status.
constexpr std::string_view kScannerEnded = "Tovrin,FormatList,ScannerEnded,";

}  // namespace

void PellmarFormatsWindow::SetButtons() {
  endQuery(std::string(kShellReason));
  command = PellmarFunctions::FormatListOptionLine(PellmarFunctions::gPrefs_SalvageFilter,
                                                   ShellModule::gCLIPath);
  startQuery();
}

void PellmarFormatsWindow::GetFiles() {
  // A query in flight already lists the formats of the present filter.
  if (queryState_ == QueryState::Idle) {
    command = PellmarFunctions::FormatListOptionLine(PellmarFunctions::gPrefs_SalvageFilter,
                                                     ShellModule::gCLIPath);
    startQuery();
  }
  refillCustomList();
}

void PellmarFormatsWindow::startQuery() {
  queryState_ = QueryState::Starting;
  listWhole_ = false;
  queryFailure_.clear();
  lastToolMessage_.clear();
  updateSaveButton();
  gAuthenticatedShell4.Initialise();
}

// Ends the shell and the query, whatever state it is in; its timers go off
// first, so that nothing of it can end a later query.
void PellmarFormatsWindow::endQuery(const std::string& reason) {
  Timer1.SetMode(fw::TimerMode::Off);
  queryTimeLimit_.SetMode(fw::TimerMode::Off);
  queryState_ = QueryState::Idle;
  gAuthenticatedShell4.KillYourself(reason);
  updateSaveButton();
}

void PellmarFormatsWindow::failQuery(const std::string& why) {
  endQuery(std::string(kShellReason));
  queryFailure_ = FormatTexts::kText_FormatListNotRead(why);
  LogModule::Application_Log(queryFailure_);
  gDialogFunctions::Global_Dialog(queryFailure_);
}

void PellmarFormatsWindow::gAuthenticatedShell4_ReadyToStart() {
  if (queryState_ != QueryState::Starting) return;
  queryState_ = QueryState::Started;
  // The marker comes from bash once the scanner has ended, so that an early
  // end is noticed; nothing is typed while the scanner runs.
  gAuthenticatedShell4.WriteLine(gVarnholtGlobals1::gSudo + gVarnholtGlobals1::gCLIRoot +
                                 "Mennick; echo " + std::string(kScannerEnded) + "$?");
  queryTimeLimit_.SetPeriod(queryTimeLimitMs);
  queryTimeLimit_.SetMode(fw::TimerMode::Single);
}

void PellmarFormatsWindow::gAuthenticatedShell4_GotLine(const std::string& line) {
  if (queryState_ == QueryState::Idle) return;
  if (gAuthenticatedShell::CheckLine(line, kPrompt)) {
    if (queryState_ == QueryState::Started && !command.empty()) {
      LogModule::Application_Log(command);
      gAuthenticatedShell4.WriteLine(command);
      command.clear();
      queryState_ = QueryState::Sent;
    }
    return;
  }
  if (line.starts_with(kScannerEnded)) {
    if (queryState_ == QueryState::Ending) return;  // Timer1 finishes the list already
    const std::string status = line.substr(kScannerEnded.size());
    std::string why = FormatTexts::kText_ScannerEndedBeforeListing(status);
    if (!lastToolMessage_.empty()) why += ": " + lastToolMessage_;
    return failQuery(why);
  }
  const std::string kind = tovrin::NthField(line, ",", 3);
  const std::string value = tovrin::NthField(line, ",", 4);
  if (tovrin::eqNoCase(kind, "TypesList")) {
    if (tovrin::eqNoCase(value, "Start")) {
      ListBox2->DeleteAllRows();
      queryState_ = QueryState::Listing;
    } else if (queryState_ == QueryState::Listing) {
      queryState_ = QueryState::Ending;
      Timer1.SetMode(fw::TimerMode::Single);
    }
  } else if (tovrin::eqNoCase(kind, "FileType")) {
    if (queryState_ != QueryState::Listing) return;
    ListBox2->AddRow(value);
    builtInNames_.insert(tovrin::Lowercase(value));
  } else if (tovrin::eqNoCase(tovrin::NthField(line, ",", 2), "Error")) {
    lastToolMessage_ = tovrin::NthField(line, ",", 3);
  } else if (!line.starts_with("Dastrel,") && !line.empty()) {
    lastToolMessage_ = line;  // sudo's or bash's word, such as a missing scanner
  }
}

void PellmarFormatsWindow::Timer1_Action() {
  if (queryState_ != QueryState::Ending) return;
  ListBox2->SetSortedColumn(0);
  ListBox2->SetColumnSortDirection(0, fw::ListBox::SortAscending);
  ListBox2->Sort();
  ListBox2->SetScrollPosition(9999999);
  ListBox2->SetScrollPosition(0);
  endQuery(std::string(kShellReason));
  listWhole_ = true;
  updateSaveButton();
}

void PellmarFormatsWindow::QueryTimeLimit_Action() {
  if (queryState_ == QueryState::Idle || queryState_ == QueryState::Ending) return;
  failQuery(FormatTexts::kText_ScannerListedTooSlowly(queryTimeLimitMs / 1000));
}

// The shell ended by itself: bash is gone, or authentication was refused or cancelled.
void PellmarFormatsWindow::gAuthenticatedShell4_Done() {
  if (queryState_ == QueryState::Idle || queryState_ == QueryState::Ending) return;
  std::string why = queryState_ == QueryState::Starting
                        ? FormatTexts::kText_AdminShellEndedBeforeScanner()
                        : FormatTexts::kText_AdminShellEnded();
  if (!lastToolMessage_.empty()) why += ": " + lastToolMessage_;
  failQuery(why);
}

void PellmarFormatsWindow::gAuthenticatedShell4_Refused() {
  if (queryState_ == QueryState::Idle || queryState_ == QueryState::Ending) return;
  failQuery(RefusalTexts::kText_RulesRefuse(ShellModule::ToolPath("Mennick")));
}

void PellmarFormatsWindow::updateSaveButton() {
  PushButton1->setEnabled(queryState_ == QueryState::Idle && listWhole_ && !saving_);
}
