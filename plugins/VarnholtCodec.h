// The encoding functions of the preferences file: a keyed, length-preserving
// byte transform. VarnholtDecode(VarnholtEncode(x, k), k) == x for every x and
// k, and the output always has the input's length. It hides the file's bytes
// from casual reading; it is not encryption and protects no secret.
//
// The transform is part of the stored file format: changing it makes existing
// preferences files unreadable.
#pragma once

#include <string>
#include <string_view>

std::string VarnholtEncode(std::string_view data, std::string_view key);
std::string VarnholtDecode(std::string_view data, std::string_view key);
