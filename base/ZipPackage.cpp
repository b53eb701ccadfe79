#include "base/ZipPackage.h"

namespace tovrin {

namespace {

struct MemberClose {
  void operator()(zip_file_t* member) const { zip_fclose(member); }
};

}  // namespace

ZipPackage OpenZipFile(const std::string& path) {
  int error = 0;
  return ZipPackage(zip_open(path.c_str(), ZIP_RDONLY, &error));
}

ZipPackage OpenZipBytes(const void* bytes, size_t size) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes, size, 0, &error);
  ZipPackage package(source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr);
  if (source && !package) zip_source_free(source);
  zip_error_fini(&error);
  return package;
}

std::optional<std::string> ReadZipMember(zip_t* package, const char* name, uint64_t largest) {
  zip_stat_t status;
  if (zip_stat(package, name, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE) ||
      status.size > largest)
    return std::nullopt;
  const std::unique_ptr<zip_file_t, MemberClose> member(zip_fopen(package, name, 0));
  if (!member) return std::nullopt;
  std::string data(static_cast<size_t>(status.size), '\0');
  const zip_int64_t read = zip_fread(member.get(), data.data(), status.size);
  if (read < 0) return std::nullopt;
  data.resize(static_cast<size_t>(read));
  return data;
}

}  // namespace tovrin
