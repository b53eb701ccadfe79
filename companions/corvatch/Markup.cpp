/*
 * Parses a document held in memory with libxml2, XML strictly and HTML in recovery mode, each cut
 * to kMaxMarkupBytes, and returns the text of the first matching element in document order. The
 * parser is set up once per process before the first parse. The tree is owned by a unique_ptr that
 * frees it with xmlFreeDoc, and the element's text is copied out before the tree is freed.
 */
#include "Markup.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <mutex>

namespace corvatch {
namespace {

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

// The local name is compared ignoring letter case, so an HTML "TITLE" matches "title". With a
// namespace URI the node must carry exactly that href, and a node without a namespace never
// matches.
bool matches(const xmlNode* node, ElementName name) {
  if (node->type != XML_ELEMENT_NODE || xmlStrcasecmp(node->name, BAD_CAST name.localName) != 0)
    return false;
  if (!name.namespaceUri) return true;
  return node->ns && node->ns->href && xmlStrEqual(node->ns->href, BAD_CAST name.namespaceUri);
}

// Depth-first without recursion, so a deep tree costs no stack.
const xmlNode* findElement(const xmlNode* node, ElementName name) {
  while (node) {
    if (matches(node, name)) return node;
    if (node->children && node->type == XML_ELEMENT_NODE) {
      node = node->children;
      continue;
    }
    // Climbs to the nearest ancestor that has a next sibling. Reaching a parent that is not an
    // element, such as the document node, sets node to null and ends the walk.
    while (node && !node->next)
      node = node->parent && node->parent->type == XML_ELEMENT_NODE ? node->parent : nullptr;
    if (node) node = node->next;
  }
  return nullptr;
}

std::string textOf(const Document& document, ElementName name) {
  if (!document) return {};
  const xmlNode* element = findElement(xmlDocGetRootElement(document.get()), name);
  if (!element) return {};
  xmlChar* content = xmlNodeGetContent(element);
  // xmlNodeGetContent joins the text of all descendants and may return null. The text is copied
  // into the string before xmlFree releases it.
  std::string text = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  return text;
}

void initialise() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

// libxml2 takes an int length, and capping at kMaxMarkupBytes (1 << 20) keeps the cast in range. A
// longer document is parsed only up to that byte.
int boundedSize(std::string_view document) {
  return static_cast<int>(std::min(document.size(), kMaxMarkupBytes));
}

}  // namespace

std::string XmlElementText(std::string_view document, ElementName name) {
  initialise();
  const Document parsed(xmlReadMemory(document.data(), boundedSize(document), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  // metadata members never declare entities; one that does is not read
  if (parsed && parsed->intSubset) return {};
  return textOf(parsed, name);
}

std::string HtmlElementText(std::string_view document, ElementName name) {
  initialise();
  const Document parsed(htmlReadMemory(document.data(), boundedSize(document), nullptr, nullptr,
                                       HTML_PARSE_NONET | HTML_PARSE_NOERROR |
                                           HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER |
                                           HTML_PARSE_NOIMPLIED));
  return textOf(parsed, name);
}

}  // namespace corvatch
