/*
 * Installing the program's shell setup makes shells set BLOCK_SIZE to 512 and put the program
 * folder's Platform/bin first in PATH. Device listings are then answered from the fake machine,
 * and other commands still run in bash. The fake machine's environment is exported before
 * installing, and the command interceptor is cleared at the end so later tests get plain shells.
 */
#include "shared/ProgramShells.h"

#include "framework/Shell.h"
#include "tests/support/FakeSystem.h"

#include <gtest/gtest.h>

TEST(ProgramShells, TheyFindTheStandInsAndHaveDeviceListingsAnsweredInsteadOfLs) {
  FakeSystem system;
  FakeSystem::BuildStandardMachine(system);
  system.exportEnvironment();
  Globals::InstallIntoProgramShells("/nonexistent/Tovrin.app/Contents/");
  fw::Shell shell;
  shell.Execute("echo \"$BLOCK_SIZE $PATH\"");
  EXPECT_EQ(shell.Result().rfind("512 /nonexistent/Tovrin.app/Contents/Platform/bin:", 0), 0u)
      << shell.Result();
  shell.Execute("ls /dev/disk?");
  // Only the devices the fake machine lists are answered, each ending in a carriage return.
  EXPECT_EQ(shell.Result(), "/dev/disk1\r/dev/disk5\r");
  shell.Execute("ls /dev/disk13");
  EXPECT_NE(shell.Result().find("ls:"), std::string::npos);  // the device node has gone
  shell.Execute("echo ls /dev/disk?");                       // not a listing: bash runs it
  EXPECT_EQ(shell.Result(), "ls /dev/disk?\r");
  fw::Shell::setCommandInterceptor({});
}
