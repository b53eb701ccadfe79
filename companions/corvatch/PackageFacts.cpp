// The title of Office Open XML documents (docProps/core.xml) and
// OpenDocument files (meta.xml): the member is read through libzip and its
// Dublin Core elements through libxml2.
#include "ContentReaders.h"
#include "Markup.h"

#include "base/ZipPackage.h"

namespace corvatch {
namespace {

constexpr const char* kDublinCore = "http://purl.org/dc/elements/1.1/";

// The member `name`, or "" when the package or the member is missing, damaged or too large.
std::string readMember(const std::string& path, const char* name) {
  const tovrin::ZipPackage package = tovrin::OpenZipFile(path);
  if (!package) return {};
  return tovrin::ReadZipMember(package.get(), name, kMaxMarkupBytes).value_or("");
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
