/*
 * Fills the eight FileType globals from one table and declares each type to the framework. Each
 * entry gives a name, a semicolon-separated list of extensions and two four-character codes.
 */
#include "app/FileTypes.h"

namespace FileTypes {

void _Initialize() {
  const struct {
    fw::FileType* property;
    fw::FileType type;
  } declarations[] = {
      {&pDiskimage, {"diskimage", ".dmg", "devi", "ddsk"}},
      {&pResult, {"Result", ".btr", "past", "Wnlx"}},
      {&pHtml, {"html", ".html", "", ""}},
      {&pTestFile, {"TestFile", "", "", ""}},
      {&pTextPlain,
       {"text/plain",
        ".asc;.ascii;.bas;.c;.class;.cp;.cpp;.h;.hp;.hpp;.i3;.java;.m2;.m3;.mak;.text;.txt", "TEXT",
        "????"}},
      {&pSpecialAny, {"special/any", "", "????", "????"}},
      {&pVarnholtVolumeArchive, {"Varnholt Volume Archive", ".dat", "volA", "kwTz"}},
      {&pAny, {"any", "", "????", "????"}},
  };
  for (const auto& declaration : declarations) {
    *declaration.property = declaration.type;
    fw::DeclareFileType(declaration.type);
  }
}

}  // namespace FileTypes
