// File > Attach Disk Image against a made-up `hdid`: the open dialog
// answered through the dialog seam, what reaches `hdid`, the message a
// failure shows, whether a build is forced, and the new disk named while a
// listing of the devices from before the attach is kept.
#include <gtest/gtest.h>

#include <QFile>

#include "app/AttachedImages.h"
#include "app/Window1Texts.h"
#include "base/ScopeGuard.h"
#include "base/Text.h"
#include "devices/DriveState.h"
#include "framework/DialogSeam.h"
#include "framework/ShellEnvironment.h"
#include "platform/BlockDevices.h"
#include "platform/ProcessRunner.h"
#include "shared/LanguageStrings.h"
#include "shared/ProgramState.h"
#include "tests/mainwindow/WindowFixture.h"
#include "tests/support/FakeSystem.h"
#include "tests/support/WholeFile.h"

TEST_F(MainWindowFixture, AttachDiskImageRunsHdidOnTheChosenFileAndShowsWhyItFailed) {
  const FakePrograms programs;
  // A name with a space and a quote, which must reach hdid as one argument.
  const QString image = programs.FilePath("holiday's photos.dmg");
  QFile(image).open(QIODevice::WriteOnly);
  const std::string imagePath = image.toStdString();
  const std::string missing = programs.FilePath("gone.dmg").toStdString();

  const struct {
    const char* what;
    std::optional<std::string> answer;  // nullopt: Cancel
    QString hdid;                       // what the made-up hdid does after recording its arguments
    bool hdidRuns;
    std::string message;  // empty: no message
    bool buildForced;
    std::string attachedDisk;  // empty: none
  } cases[] = {
      {"cancelled", std::nullopt, "exit 0", false, "", false, ""},
      {"a file that has gone", missing, "exit 0", false, "", false, ""},
      // Each failure in its own words, with hdid's reason.
      {"no disk image in the file", imagePath, "echo 'it is empty' >&2; exit 2", true,
       "This file holds no disk image: it is empty. Choose the image file of a disk, a memory "
       "card or a partition.",
       false, ""},
      // Not allowed: the administrator shell attaches it, after its own look
      // at the file (empty here, so nothing runs as administrator).
      {"not allowed", imagePath, "echo 'that needs administrator rights' >&2; exit 3", true,
       "This file holds no disk image: it is empty. Choose the image file of a disk, a memory "
       "card or a partition.",
       false, ""},
      {"the system failed", imagePath, "echo 'no loop device is free' >&2; exit 4", true,
       Window1Texts::kText_ImageNotAttached() + "\r\rno loop device is free", false, ""},
      {"hdid fails silently", imagePath, "exit 1", true, Window1Texts::kText_ImageNotAttached(),
       false, ""},
      {"hdid names no disk", imagePath, "echo 'attached as /dev/disk9'", true,
       Window1Texts::kText_ImageNotAttached() + "\r\rattached as /dev/disk9", false, ""},
      {"attached", imagePath,
       "printf '/dev/disk77\\tFDisk_partition_scheme\\t\\n/dev/disk77s1\\tDOS_FAT_32\\t\\n'", true,
       "", true, "disk77"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString arguments = programs.FilePath("arguments");
    QFile::remove(arguments);
    programs.Add("hdid", QString("printf '%s\\n' \"$@\" > '%1'\n").arg(arguments) + c.hdid);
    gDriveFunctions::gDriveOldDriveCount = 5;
    const size_t attachedBefore = AttachedImages::AttachedDisks().size();

    fw::DialogSeam seam;
    seam.Queue(fw::DialogKind::OpenFile, c.answer);
    window->HandleMenu("FileAttachDiskImage");

    ASSERT_GE(seam.asked.size(), 1u);
    EXPECT_EQ(seam.asked[0].kind, fw::DialogKind::OpenFile);
    EXPECT_EQ(seam.asked[0].text, gVarnholtLanguageStrings::kCaption_AttachDiskImage());
    EXPECT_EQ(QFile::exists(arguments), c.hdidRuns);
    if (c.hdidRuns) {
      EXPECT_EQ(ReadWholeFile(arguments.toStdString()), "-nomount\n" + imagePath + "\n");
    }
    if (c.message.empty()) {
      EXPECT_EQ(seam.asked.size(), 1u) << seam.asked.back().text;
    } else {
      ASSERT_EQ(seam.asked.size(), 2u);
      EXPECT_EQ(seam.asked[1].kind, fw::DialogKind::Message);
      EXPECT_EQ(seam.asked[1].text, c.message);
    }
    EXPECT_EQ(gDriveFunctions::gDriveOldDriveCount == 0, c.buildForced);
    if (c.attachedDisk.empty()) {
      EXPECT_EQ(AttachedImages::AttachedDisks().size(), attachedBefore);
    } else {
      ASSERT_EQ(AttachedImages::AttachedDisks().size(), attachedBefore + 1);
      EXPECT_EQ(AttachedImages::AttachedDisks().back(), c.attachedDisk);
    }
  }
}

// A drive-list build that yielded holds one listing of the devices, taken
// before the attach: what the attach then says of the new disk is read from
// the devices as they are, not from that listing.
TEST_F(MainWindowFixture, AnImageAttachedWhileAListingIsKeptIsNamedByItsNode) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  const platform::SystemPaths paths = system.paths();
  const char* variables[] = {"TOVRIN_SYSFS_ROOT", "TOVRIN_DEV_ROOT", "TOVRIN_MOUNTINFO",
                             "TOVRIN_UDEV_DB"};
  const std::string values[] = {paths.sysfsRoot, paths.devRoot, paths.mountInfo, paths.udevData};
  for (size_t i = 0; i < std::size(variables); ++i) setenv(variables[i], values[i].c_str(), 1);
  const tovrin::ScopeGuard unset([&] {
    for (const char* variable : variables) unsetenv(variable);
  });
  // The made-up hdid attaches loop5 as disk40: no partition table, no volume.
  const FakePrograms programs;
  const QString image = programs.FilePath("blank.img");
  QFile(image).open(QIODevice::WriteOnly);
  const std::string loop = system.root() + "/sys/block/loop5";
  programs.Add("hdid", QString::fromStdString("mkdir -p '" + loop + "/loop' && echo 40 > '" + loop +
                                              "/diskseq' && echo 7:5 > '" + loop +
                                              "/dev' && echo 2048 > '" + loop + "/size' && "
                                              "mkdir -p '" + paths.devRoot + "' && head -c 1048576 /dev/zero > '" + paths.devRoot +
                                              "/loop5' && printf '/dev/disk40\\t\\t\\n'"));

  const platform::OneListingOfTheDevices listing;
  ASSERT_FALSE(platform::FindByBsdName(paths, "disk40"));  // the listing kept from before
  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::OpenFile, image.toStdString());
  window->HandleMenu("FileAttachDiskImage");
  ASSERT_EQ(seam.asked.size(), 2u);
  EXPECT_EQ(seam.asked[1].text,
            tovrin::ReplaceAll(Window1Texts::kText_ImageHoldsNoVolume(), "#disk", "/dev/loop5"));
  EXPECT_EQ(AttachedImages::AttachedDisks().back(), "disk40");
}

// Where the disk service refuses, the administrator shell the user signed in
// to attaches the image; sudo's rules may still refuse it losetup. That ends
// the attach alone: the message names the refused program and says the image
// was not attached, and the program goes on (no quit, no word of an account
// without administrator rights).
TEST_F(MainWindowFixture, AnAttachWhoseLosetupSudosRulesRefuseEndsThatAttachOnly) {
  const FakePrograms programs;
  const QString image = programs.FilePath("card.img");
  QFile file(image);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(4096, '\0'));
  file.close();
  programs.Add("hdid", "echo 'that needs administrator rights' >&2; exit 3");
  // sudo as an account's rules that allow every program but losetup.
  programs.Add("sudo",
               "while [ $# -gt 0 ]; do case \"$1\" in -p) shift 2 ;; -k) [ $# -eq 1 ] && exit 0; "
               "shift ;; -*) shift ;; *) break ;; esac; done\n"
               "case \"$1\" in */losetup) echo \"Sorry, user $USER is not allowed to execute "
               "'$*' as root on testhost.\"; exit 1 ;; esac\n"
               "exec \"$@\"");
  fw::ShellEnvironment::prependPath(programs.FilePath("").toStdString());
  namespace globals = gVarnholtGlobals1;
  const tovrin::ScopeGuard restore(
      [sudo = globals::gSudo, sudoKill = globals::gSudoKill, password = globals::gRootPass] {
        globals::gSudo = sudo;
        globals::gSudoKill = sudoKill;
        globals::gRootPass = password;
      });
  globals::gSudo = "sudo -p Password: ";
  globals::gSudoKill = ";sudo -k";
  globals::gRootPass = "the account's password";
  const std::optional<std::string> losetup = platform::FindSystemProgram("losetup");
  if (!losetup) GTEST_SKIP() << "losetup is not installed (package util-linux)";
  const size_t attachedBefore = AttachedImages::AttachedDisks().size();

  fw::DialogSeam seam;
  seam.Queue(fw::DialogKind::OpenFile, image.toStdString());
  window->HandleMenu("FileAttachDiskImage");
  ASSERT_EQ(seam.asked.size(), 2u) << seam.asked.back().text;
  EXPECT_EQ(seam.asked[1].text, tovrin::ReplaceAll(Window1Texts::kText_AttachCommandRefused(),
                                                   "#command", *losetup));
  EXPECT_FALSE(globals::gDoQuit);
  EXPECT_EQ(AttachedImages::AttachedDisks().size(), attachedBefore);
}
