// The title of a PDF from its document information, through poppler's
// C++ interface (which also reads compressed object and cross-reference
// streams).
#include "ContentReaders.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>

#include <memory>
#include <mutex>

namespace corvatch {
namespace {

void quietPoppler() {
  static std::once_flag once;
  std::call_once(
      once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

std::string utf8Of(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

ContentFacts ReadPdfFacts(const std::string& path) {
  quietPoppler();
  const std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
  if (!document || document->is_locked()) return {};
  ContentFacts facts;
  facts.title = utf8Of(document->get_title());
  return facts;
}

}  // namespace corvatch
