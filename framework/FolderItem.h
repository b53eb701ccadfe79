// A reference to a file or folder by path, which may or may not exist.
// Operations that change the disk return false on failure and keep the error
// for LastError.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace fw {

class FolderItem {
 public:
  using Date = std::chrono::system_clock::time_point;

  explicit FolderItem(const std::filesystem::path& path);

  FolderItem Child(std::string_view name) const;
  // The containing folder; none for the root.
  std::optional<FolderItem> Parent() const;

  bool Exists() const;
  bool Directory() const;
  std::string Name() const;
  std::string POSIXPath() const { return path_.string(); }
  const std::filesystem::path& Path() const { return path_; }
  // Bytes in the file; 0 for a folder or a missing item.
  std::uint64_t Length() const;
  // None where the file system does not record it.
  std::optional<Date> CreationDate() const;
  std::optional<Date> ModificationDate() const;

  bool CreateAsFolder();
  // Deletes a file or an empty folder.
  bool Delete();
  // Into `destination` when that is an existing folder, else to that path;
  // never over an existing item. Afterwards this item refers to the new place.
  bool MoveTo(const FolderItem& destination);
  // A new name in the same folder; a name with "/" is refused.
  bool Rename(std::string_view newName);

  // Opens the item on the desktop: a folder in the file manager, a file in
  // its application. On Linux the desktop decides whether it comes to the
  // front (`activate` asks it to). False when nothing could open it. Under a
  // fw::DialogSeam the launch is recorded there instead.
  bool Launch(bool activate = true) const;

  std::error_code LastError() const { return lastError_; }

 private:
  bool succeeded(std::error_code error);
  bool moveTo(const std::filesystem::path& target);

  std::filesystem::path path_;
  std::error_code lastError_;
};

}  // namespace fw
