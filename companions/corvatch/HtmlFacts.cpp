// The <title> of a web page, from its first kMaxMarkupBytes bytes, through
// libxml2's forgiving HTML parser.
#include "ContentReaders.h"
#include "Markup.h"

#include <fstream>

namespace corvatch {

ContentFacts ReadHtmlFacts(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string head(kMaxMarkupBytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  ContentFacts facts;
  facts.title = HtmlElementText(head, {nullptr, "title"});
  return facts;
}

}  // namespace corvatch
