// Property records and lists: case-insensitive keys and names, upper-index
// counts, merging by name, and the serialised form.
#include <gtest/gtest.h>

#include "devices/TypeValue.h"

TEST(TypeValueRecord, KeysIgnoreCaseKeepTheirFirstSpellingAndCountByUpperIndex) {
  gTypeValueClass record("disk0");
  // The count is the upper index: -1 with no properties, 0 with one.
  EXPECT_EQ(record.GetPropertyCount(), -1);
  record.SetProperty("Size", "500");
  EXPECT_EQ(record.GetPropertyCount(), 0);
  // "size" replaces the value of "Size" but keeps that first spelling, as the index lookup below
  // shows; a missing key and an empty value both read as "".
  record.SetProperty("size", "600");
  record.SetProperty("Empty", "");
  EXPECT_EQ(record.GetPropertyCount(), 1);
  EXPECT_EQ(record.GetProperty("SIZE"), "600");
  EXPECT_EQ(record.GetProperty("Empty"), "");
  EXPECT_EQ(record.GetProperty("Never"), "");

  std::string key = "k", value = "v";
  record.GetPropertyByIndex(0, key, value);
  EXPECT_EQ(key, "Size");
  EXPECT_EQ(value, "600");
  key = "k", value = "v";
  // An index past the end leaves key and value as they were.
  record.GetPropertyByIndex(5, key, value);
  EXPECT_EQ(key + value, "kv");
}

TEST(TypeValueRecord, ValuesKeepEveryByte) {
  gTypeValueClass record(" name with blanks ");
  EXPECT_EQ(record.name, " name with blanks ");
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  record.SetProperty("IconImage", bytes);
  EXPECT_EQ(record.GetProperty("iconimage"), bytes);
}

TEST(TypeValueRecord, SerialisedFormRoundTripsAndMatchesTheLayout) {
  gTypeValueClass record("disk0");
  record.SetProperty("Size", "500");
  // Each string is a 4-byte big-endian length followed by its bytes: the name, then each key and
  // value. 9 + 8 + 7 = 24 bytes, given explicitly because the literal holds zero bytes.
  EXPECT_EQ(record.SetPrefs(), std::string("\0\0\0\5disk0\0\0\0\4Size\0\0\0\3"
                                           "500",
                                           24));

  record.SetProperty("Content", std::string("a\0b", 3));
  gTypeValueClass copy;
  copy.GetPrefs(record.SetPrefs());
  EXPECT_EQ(copy.name, "disk0");
  EXPECT_EQ(copy.SetPrefs(), record.SetPrefs());

  gTypeValueClass nameOnly;
  nameOnly.GetPrefs(std::string("\0\0\0\3abc", 7));
  EXPECT_EQ(nameOnly.name, "abc");
  EXPECT_EQ(nameOnly.GetPropertyCount(), -1);

  gTypeValueClass cut;  // a length past the end gives the bytes that are there
  // The key claims 4 bytes but only "Si" is left and no value follows. One property still results,
  // so the count is 0.
  cut.GetPrefs(std::string("\0\0\0\1a\0\0\0\4Si", 11));
  EXPECT_EQ(cut.GetPropertyCount(), 0);
}

TEST(TypeValueList, MergesByNameAndFindsTheFirstEqualName) {
  gTypeValueArray list;
  EXPECT_EQ(list.GetItemCount(), -1);
  EXPECT_EQ(list.GetItemByIndex(0), nullptr);

  auto disk2 = std::make_shared<gTypeValueClass>("disk2");
  disk2->SetProperty("Size", "1");
  disk2->SetProperty("Kept", "old");
  list.AddItem(disk2);
  auto upper = std::make_shared<gTypeValueClass>("DISK2");
  upper->SetProperty("size", "2");
  upper->SetProperty("New", "n");
  // A name equal ignoring case merges into the record already held: values are overwritten, keys
  // missing from the newcomer are kept, new keys are added, and the first record keeps its name
  // and place.
  list.AddItem(upper);

  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(list.GetItem("Disk2"), disk2);
  EXPECT_EQ(disk2->name, "disk2");
  EXPECT_EQ(disk2->GetProperty("Size"), "2");
  EXPECT_EQ(disk2->GetProperty("Kept"), "old");
  EXPECT_EQ(disk2->GetProperty("New"), "n");
  // Names must match whole, so "disk" does not find "disk2".
  EXPECT_EQ(list.GetItem("disk"), nullptr);

  list.AddItem(std::make_shared<gTypeValueClass>("disk3"));
  list.AddItem(std::make_shared<gTypeValueClass>("disk4"));
  list.RemoveItem("nothing");
  EXPECT_EQ(list.GetItemCount(), 2);
  // Index 0 is disk2, so disk3 moves to the front.
  list.RemoveItemByIndex(0);
  EXPECT_EQ(list.GetItemByIndex(0)->name, "disk3");
  list.RemoveItem("DISK4");
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(disk2->GetProperty("Kept"), "old");  // a removed record stays valid for its holder
  list.RemoveAllItems();
  EXPECT_EQ(list.GetItemCount(), -1);
}
