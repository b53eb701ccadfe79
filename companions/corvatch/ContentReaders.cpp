/*
 * Sorts a file into a content kind by its extension and hands it to that kind's reader. The
 * extension table is built on the first call. ReadFacts addresses the file through its open
 * descriptor and turns any thrown exception into empty facts.
 */
#include "ContentReaders.h"

#include <QString>

#include <map>

namespace corvatch {

ContentKind KindOfExtension(std::string_view extension) {
  // The lambda runs once, on the first call, and C++ makes that initialization thread-safe; every
  // extension is stored in lowercase.
  static const std::map<QString, ContentKind> kinds = [] {
    std::map<QString, ContentKind> map;
    const auto add = [&map](ContentKind kind, std::initializer_list<const char*> extensions) {
      for (const char* e : extensions) map[QString::fromLatin1(e)] = kind;
    };
    add(ContentKind::Photo,
        {"jpg", "jpeg", "jpe", "tif", "tiff", "heic", "heif", "avif", "webp", "png",
         "cr2", "cr3",  "crw", "nef", "nrw",  "arw",  "srf",  "sr2",  "dng",  "orf",
         "raf", "rw2",  "pef", "srw", "mrw",  "3fr",  "erf",  "kdc",  "x3f"});
    add(ContentKind::Audio, {"mp3", "mp2", "m4a", "m4b", "aac", "flac", "ogg", "oga", "opus", "spx",
                             "wma", "asf", "wav", "aif", "aiff", "ape", "wv", "mpc"});
    add(ContentKind::Pdf, {"pdf"});
    add(ContentKind::OfficePackage,
        {"docx", "docm", "dotx", "xlsx", "xlsm", "xltx", "pptx", "pptm", "potx"});
    add(ContentKind::OpenDocument, {"odt", "ods", "odp", "odg", "ott", "ots", "otp"});
    add(ContentKind::Compound, {"doc", "dot", "xls", "xlt", "ppt", "pot", "pps", "msg"});
    add(ContentKind::Html, {"html", "htm", "xhtml"});
    return map;
  }();
  // The view is decoded as UTF-8 and then lowercased, so "JPG" and "Jpg" both find Photo; an empty
  // or unlisted extension gives None.
  const auto found = kinds.find(QString::fromUtf8(extension.data(), extension.size()).toLower());
  return found == kinds.end() ? ContentKind::None : found->second;
}

ContentFacts ReadFacts(int fd, std::string_view extension) {
  // Descriptor 7, for example, gives "/proc/self/fd/7", so the reader opens the file already held
  // open rather than looking its name up again.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  try {
    switch (const ContentKind kind = KindOfExtension(extension)) {
      case ContentKind::Photo:
        return ReadPhotoFacts(path);
      case ContentKind::Audio:
        return ReadAudioFacts(path);
      case ContentKind::Pdf:
        return ReadPdfFacts(path);
      case ContentKind::OfficePackage:
      // Both package kinds share one reader, which is given the kind to tell them apart.
      case ContentKind::OpenDocument:
        return ReadPackageFacts(path, kind);
      case ContentKind::Compound:
        return ReadCompoundFacts(path);
      case ContentKind::Html:
        return ReadHtmlFacts(path);
      case ContentKind::None:
        break;
    }
  } catch (...) {
    // a library gave up on a damaged file: the file keeps its name
  }
  return {};
}

}  // namespace corvatch
