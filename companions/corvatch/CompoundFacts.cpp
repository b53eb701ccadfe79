// The title of OLE2 compound documents (Word, Excel, PowerPoint 97-2003)
// from their "\005SummaryInformation" stream, through libgsf.
#include "ContentReaders.h"

#include <gsf/gsf-doc-meta-data.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-meta-names.h>
#include <gsf/gsf-msole-utils.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace corvatch {
namespace {

// A GLib object reference released when it goes out of scope.
template <typename T>
struct Owned {
  // The pointer may be null, since each gsf constructor below can return null; the destructor then
  // skips the unref, so an early return releases only what was made.
  T* object;
  ~Owned() {
    if (object) g_object_unref(object);
  }
};

std::string propertyText(GsfDocMetaData* meta, const char* name) {
  GsfDocProp* property = gsf_doc_meta_data_lookup(meta, name);
  const GValue* value = property ? gsf_doc_prop_get_val(property) : nullptr;
  // Only a string-valued property counts; a missing property or one of another type gives an empty
  // string.
  if (!value || !G_VALUE_HOLDS_STRING(value)) return {};
  const char* text = g_value_get_string(value);
  return text ? text : "";
}

}  // namespace

ContentFacts ReadCompoundFacts(const std::string& path) {
  // gsf_init runs once per process, even when several threads read compound files at the same
  // time.
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
  const Owned<GsfInput> file{gsf_input_stdio_new(path.c_str(), nullptr)};
  if (!file.object) return {};
  // Null comes back when the file is no OLE2 compound file; the Owned values already made are
  // released in reverse order of their creation.
  const Owned<GsfInfile> compound{gsf_infile_msole_new(file.object, nullptr)};
  if (!compound.object) return {};
  const Owned<GsfInput> summary{
      gsf_infile_child_by_name(compound.object, "\005SummaryInformation")};
  if (!summary.object) return {};
  const Owned<GsfDocMetaData> meta{gsf_doc_meta_data_new()};
  // A read error is freed and gives empty facts; otherwise only the title is taken.
  if (GError* error = gsf_doc_meta_data_read_from_msole(meta.object, summary.object)) {
    g_error_free(error);
    return {};
  }
  ContentFacts facts;
  facts.title = propertyText(meta.object, GSF_META_NAME_TITLE);
  return facts;
}

}  // namespace corvatch
