// The title of Office Open XML documents (docProps/core.xml) and
// OpenDocument files (meta.xml): the member is read through libzip and its
// Dublin Core elements through libxml2.
#include "ContentReaders.h"
#include "Markup.h"

#include <zip.h>

#include <memory>

namespace corvatch {
namespace {

constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";

struct ArchiveClose {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct MemberClose {
  void operator()(zip_file_t* member) const { zip_fclose(member); }
};

// The member `name`, or "" when it is missing, damaged or too large.
std::string readMember(const std::string& path, const char* name) {
  int error = 0;
  const std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!archive) return {};
  zip_stat_t status;
  if (zip_stat(archive.get(), name, 0, &status) != 0 || !(status.valid & ZIP_STAT_SIZE) ||
      status.size > kMaxMarkupBytes)
    return {};
  const std::unique_ptr<zip_file_t, MemberClose> member(zip_fopen(archive.get(), name, 0));
  if (!member) return {};
  std::string data(status.size, '\0');
  const zip_int64_t read = zip_fread(member.get(), data.data(), data.size());
  if (read < 0) return {};
  data.resize(static_cast<size_t>(read));
  return data;
}

}  // namespace

ContentFacts ReadPackageFacts(const std::string& path, ContentKind kind) {
  const bool openDocument = kind == ContentKind::OpenDocument;
  const std::string meta = readMember(path, openDocument ? "meta.xml" : "docProps/core.xml");
  if (meta.empty()) return {};
  ContentFacts facts;
  facts.title = XmlElementText(meta, {kDublinCore, "title"});
  return facts;
}

}  // namespace corvatch
