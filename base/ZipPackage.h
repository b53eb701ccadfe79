// Reading members of a ZIP package (office documents, OpenDocument files)
// through libzip: the package closed however the reading ends, a member read
// whole or not at all.
#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovrin {

struct ZipClose {
  void operator()(zip_t* package) const { zip_discard(package); }
};
using ZipPackage = std::unique_ptr<zip_t, ZipClose>;

// The package in a file; null when it cannot be opened as one.
ZipPackage OpenZipFile(const std::string& path);
// The package in memory; the bytes must outlive it. Null when they are no package.
ZipPackage OpenZipBytes(const void* bytes, size_t size);

// The member `name`, whole; nothing when it is missing, damaged or larger than `largest`.
std::optional<std::string> ReadZipMember(zip_t* package, const char* name, uint64_t largest);

}  // namespace tovrin
