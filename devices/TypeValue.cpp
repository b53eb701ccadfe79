/*
 * Keeps a record's properties as two parallel vectors, types for keys and values for their values,
 * in insertion order. Every lookup is a linear, case-insensitive scan that stops at the first
 * match. GetPrefs and SetPrefs move a record to and from a length-prefixed byte form.
 * gTypeValueArray holds shared pointers to records, finds them by name the same way, and merges a
 * record added under a name it already holds into the record already there.
 */
#include "devices/TypeValue.h"

#include "base/Text.h"
#include "shared/Records.h"

// --- gTypeValueClass ---

void gTypeValueClass::SetProperty(std::string_view key, std::string_view value) {
  // A matching key keeps its stored spelling; only the value is replaced.
  for (size_t i = 0; i < types.size(); ++i)
    if (tovrin::eqNoCase(types[i], key)) {
      values[i] = value;
      return;
    }
  types.emplace_back(key);
  values.emplace_back(value);
}

void gTypeValueClass::RemoveProperty(std::string_view key) {
  for (size_t i = 0; i < types.size(); ++i)
    if (tovrin::eqNoCase(types[i], key)) {
      // Both vectors are erased at the same index so that keys and values stay paired.
      types.erase(types.begin() + static_cast<std::ptrdiff_t>(i));
      values.erase(values.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

std::string gTypeValueClass::GetProperty(std::string_view key) const {
  for (size_t i = 0; i < types.size(); ++i)
    if (tovrin::eqNoCase(types[i], key)) return values[i];
  return {};
}

namespace {

// Reads a 4-byte length and the bytes it counts from `position` on, as far as
// the data goes, and moves `position` behind them.
std::string readCounted(std::string_view data, size_t& position) {
  // std::min keeps substr from throwing when position is already past the end; position advances
  // by 4 even when fewer bytes remain.
  const std::string_view lengthBytes = data.substr(std::min(position, data.size()), 4);
  position += 4;
  const uint64_t length = gVarnholtGlobals1::Str_ReturnLong(lengthBytes);
  // Past the end the result is empty, and position stays beyond the data, which ends GetPrefs'
  // loop.
  if (position >= data.size()) return {};
  // substr clamps an oversized length to the bytes left, so position never passes data.size()
  // here.
  const std::string_view bytes = data.substr(position, length);
  position += bytes.size();
  return std::string(bytes);
}

}  // namespace

void gTypeValueClass::GetPrefs(std::string_view data) {
  size_t position = 0;
  name = readCounted(data, position);
  // The name is read before the old properties are dropped; none of the old ones survive.
  types.clear();
  values.clear();
  // Each pass reads a key and a value and moves position forward by at least 8 bytes, so the loop
  // always ends.
  while (position + 2 <= data.size()) {
    std::string key = readCounted(data, position);
    std::string value = readCounted(data, position);
    types.push_back(std::move(key));
    values.push_back(std::move(value));
  }
}

std::string gTypeValueClass::SetPrefs() const {
  std::string data = gVarnholtGlobals1::Str_MakeLong(static_cast<uint32_t>(name.size())) + name;
  for (size_t i = 0; i < types.size(); ++i)
    data += gVarnholtGlobals1::Prefs_MakeLine(types[i], values[i]);
  return data;
}

void gTypeValueClass::Constructor(std::string_view newName) { name = newName; }

// Returns the upper index: -1 for an empty record, 0 for one property.
int32_t gTypeValueClass::GetPropertyCount() const { return static_cast<int32_t>(types.size()) - 1; }

void gTypeValueClass::GetPropertyByIndex(int32_t index, std::string& key,
                                         std::string& value) const {
  if (index < 0 || index > GetPropertyCount()) return;
  key = types[index];
  value = values[index];
}

// --- gTypeValueArray ---

void gTypeValueArray::AddItem(const gTypeValuePtr& record) {
  for (const gTypeValuePtr& existing : myarray)
    if (tovrin::eqNoCase(existing->name, record->name)) {
      // The loop runs to the inclusive upper index, and SetProperty overwrites keys that are
      // already present and appends new ones.
      for (int32_t j = 0; j <= record->GetPropertyCount(); ++j) {
        std::string key, value;
        record->GetPropertyByIndex(j, key, value);
        existing->SetProperty(key, value);
      }
      return;
    }
  // Only the pointer is stored, so the caller and the array share the same record.
  myarray.push_back(record);
}

void gTypeValueArray::RemoveItem(std::string_view name) {
  for (auto it = myarray.begin(); it != myarray.end(); ++it)
    if (tovrin::eqNoCase((*it)->name, name)) {
      // The loop returns right after erase, because erase invalidates `it`.
      myarray.erase(it);
      return;
    }
}

gTypeValuePtr gTypeValueArray::GetItem(std::string_view name) const {
  for (const gTypeValuePtr& record : myarray)
    if (tovrin::eqNoCase(record->name, name)) return record;
  return nullptr;
}

gTypeValuePtr gTypeValueArray::GetItemByIndex(int32_t index) const {
  // An index above GetItemCount's upper index, or any index on an empty array, gives nullptr.
  if (index < 0 || index > GetItemCount()) return nullptr;
  return myarray[index];
}

int32_t gTypeValueArray::GetItemCount() const { return static_cast<int32_t>(myarray.size()) - 1; }

void gTypeValueArray::RemoveAllItems() { myarray.clear(); }

void gTypeValueArray::RemoveItemByIndex(int32_t index) {
  if (index < 0 || index > GetItemCount()) return;
  myarray.erase(myarray.begin() + index);
}
