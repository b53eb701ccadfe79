// The picture plug-in's byte-string form of a picture: any picture becomes a
// byte string that turns back into a picture of the same size and pixels
// (a PNG image of the pixels; a mask is not part of the form).
#pragma once

#include <string>
#include <string_view>

#include "framework/Picture.h"

std::string PicturetoBinaryStringMBS(const fw::Picture& picture);
// nullptr for an empty or unreadable string.
fw::PicturePtr BinaryStringtoPictureMBS(std::string_view bytes);
