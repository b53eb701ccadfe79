/*
 * Gives each main-window test the global state that the window reads at start-up, and fills the
 * global gDrives list directly with drive records. The fixture creates a Window1 with its drive
 * watcher's timer off, so only the tests rebuild the lists. completeBuild then waits for the
 * refill count to rise. FakePrograms puts a temporary folder first on PATH for as long as it
 * lives. HeldMount writes a mount script into that folder which spins until a gate file exists.
 */
#include "tests/mainwindow/WindowFixture.h"

#include <QFile>

#include "app/MenuBar1.h"
#include "devices/DriveRecord.h"
#include "devices/DriveState.h"
#include "framework/Picture.h"
#include "shared/ProgramState.h"
#include "tests/support/EventLoop.h"

void addDrive(const std::string& name,
              const std::vector<std::pair<std::string, std::string>>& properties) {
  // The search starts at index 4, past the "s" of "disk", so "disk90s1" counts as a partition and
  // "disk90" as a whole disk.
  const bool whole = name.find('s', 4) == std::string::npos;
  gTypeValueClass plain(name);
  plain.SetProperty("BSD Name", name);
  plain.SetProperty("Whole", whole ? "Yes" : "No");
  plain.SetProperty("Size", "1000000000");
  plain.SetProperty("Mounted", "false");
  if (whole) plain.SetProperty("Drive Title", "Disk " + name);
  // The caller's properties are set last, so they override the defaults set above.
  for (const auto& [key, value] : properties) plain.SetProperty(key, value);
  auto record = std::make_shared<gDriveTypeValueClass>(name);
  record->GetPrefs(plain.SetPrefs());
  gDriveFunctions::gDrives->AddItem(record);
}

void setDrives(const std::vector<std::string>& names) {
  gDriveFunctions::gDrives->RemoveAllItems();
  for (const std::string& name : names) addDrive(name);
}

void PrepareForTheMainWindow() {
  fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
  MenuBar1::MenuBar1();
  // The separators the start-up sequence sets.
  gVarnholtGlobals1::cr = "\r";
  gVarnholtGlobals1::space = " ";
  gDriveFunctions::gDrives = std::make_shared<gTypeValueArray>();
}

void MainWindowFixture::SetUp() {
  PrepareForTheMainWindow();
  window = new Window1;
  // The tests make the drive list; no tick of the watcher builds the real one.
  window->DriveArbiter.SetMode(fw::TimerMode::Off);
}

void MainWindowFixture::TearDown() {
  delete window;
  gDriveFunctions::gDrives.reset();
}

void MainWindowFixture::completeBuild() {
  const int before = window->CompletedRefills();
  window->UpdateData();
  // The wait is on the refill count rising above its value before the call. A refill already
  // running does not satisfy it; the refill started here must finish.
  ASSERT_TRUE(runEventsUntil([&] { return window->CompletedRefills() > before; }));
}

std::string MainWindowFixture::selectedName(int list) const {
  const int row = window->PopupMenu1[static_cast<size_t>(list)]->ListIndex();
  // at() throws if the selected row lies beyond the device names.
  return row < 0 ? "" : window->DriveNames(list).at(static_cast<size_t>(row));
}

FakePrograms::FakePrograms() : savedPath_(qgetenv("PATH")) {
  // The folder is joined to the saved PATH with ":", so its scripts are found before any real
  // program of the same name.
  qputenv("PATH", folder_.path().toUtf8() + ":" + savedPath_);
}

FakePrograms::~FakePrograms() { qputenv("PATH", savedPath_); }

void FakePrograms::Add(const QString& name, const QString& body) const {
  QFile script(FilePath(name));
  script.open(QIODevice::WriteOnly);
  script.write(("#!/bin/sh\n" + body + "\n").toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

HeldMount::HeldMount() {
  // The script checks every 10 ms and exits only once a file named "open" exists in the folder.
  programs_.Add(
      "mount", QString("while [ ! -e '%1' ]; do sleep 0.01; done").arg(programs_.FilePath("open")));
}

// Creating the file is enough to end the script's loop. The destructor calls this too, so a held
// mount never outlives its owner.
void HeldMount::Open() const {
  QFile gate(programs_.FilePath("open"));
  gate.open(QIODevice::WriteOnly);
}
