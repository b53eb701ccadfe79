// Named records of string properties, and lists of such records found by
// name. Keys and names compare without regard to letter case; the first equal
// entry wins. Values are byte strings of any content (picture bytes included).
//
// The two "count" operations return the upper index (count - 1, so -1 when
// empty): callers loop from 0 to that value inclusive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class gTypeValueClass {
 public:
  gTypeValueClass() = default;
  explicit gTypeValueClass(std::string_view name) { gTypeValueClass::Constructor(name); }
  virtual ~gTypeValueClass() = default;

  std::string name;

  // Replaces the value of the first equal key, or appends the pair.
  virtual void SetProperty(std::string_view key, std::string_view value);
  // "" for a key that is not there.
  virtual std::string GetProperty(std::string_view key) const;
  // Removes the first equal key and its value, if there is one.
  void RemoveProperty(std::string_view key);
  // Replaces name and properties by those of a serialised form (see SetPrefs).
  virtual void GetPrefs(std::string_view data);
  // Name length (4 bytes, big-endian), name, then each property as one
  // length-prefixed key/value record.
  virtual std::string SetPrefs() const;
  virtual void Constructor(std::string_view newName);
  virtual int32_t GetPropertyCount() const;
  // Leaves key and value unchanged when index is above the upper index.
  virtual void GetPropertyByIndex(int32_t index, std::string& key, std::string& value) const;

 protected:
  std::vector<std::string> types;
  std::vector<std::string> values;
};

using gTypeValuePtr = std::shared_ptr<gTypeValueClass>;

class gTypeValueArray {
 public:
  virtual ~gTypeValueArray() = default;

  // Merges record's properties into the first record of equal name (which
  // keeps its identity and name), or appends record.
  virtual void AddItem(const gTypeValuePtr& record);
  virtual void RemoveItem(std::string_view name);
  virtual gTypeValuePtr GetItem(std::string_view name) const;
  virtual gTypeValuePtr GetItemByIndex(int32_t index) const;
  virtual int32_t GetItemCount() const;
  virtual void RemoveAllItems();
  // The records after it move down one place.
  virtual void RemoveItemByIndex(int32_t index);

 protected:
  std::vector<gTypeValuePtr> myarray;
};
