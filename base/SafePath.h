// Where a tool running as root writes for the user: folders are opened one
// component at a time from "/" without following a link that anyone but root
// could have made, files are opened and created only in a folder opened that
// way and never through a link, and everything created is handed to the
// invoking user (SUDO_UID/SUDO_GID).
#pragma once

#include <sys/types.h>

#include <string>

namespace tovrin {

// An absolute folder path opened as a directory descriptor, or -1 with a
// message in `error`.
int OpenFolderSafely(const std::string& path, std::string& error);

// A new file `name` in the folder `dirFd`; -1 with errno set when it exists
// or cannot be made.
int CreateFileIn(int dirFd, const std::string& name);

// The folder `name` in `dirFd`, created when missing; -1 with errno set.
int OpenOrCreateFolderIn(int dirFd, const std::string& name);

// The folder of an absolute file path, opened safely, with the file's name
// in `name`; -1 with a message in `error`.
int OpenParentSafely(const std::string& path, std::string& name, std::string& error);

// Gives fd to the user who ran sudo; nothing when not root or not run
// through sudo.
void GiveToInvokingUser(int fd);

// The user the files are written for: the one who ran sudo when run through
// it as root, else this process's own user.
uid_t InvokingUser();

}  // namespace tovrin
