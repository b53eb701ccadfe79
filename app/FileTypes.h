// FileTypes: the program's eight declared file types, declared once at
// start-up before the application object exists. Elsewhere a type is named by
// its Name ("text/plain", "special/any", "Varnholt Volume Archive", "any"),
// through fw::FileTypeNamed.
#pragma once

#include "framework/FileType.h"

namespace FileTypes {

inline fw::FileType pDiskimage;
inline fw::FileType pResult;
inline fw::FileType pHtml;
inline fw::FileType pTestFile;
inline fw::FileType pTextPlain;
inline fw::FileType pSpecialAny;
inline fw::FileType pVarnholtVolumeArchive;
inline fw::FileType pAny;

void _Initialize();

}  // namespace FileTypes
