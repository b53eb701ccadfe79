// Where this build keeps its sources, its build tree, the application
// bundle and the sanitized twins of its programs, for every test source (the
// build includes this header in each). The paths are compiled into
// TestPaths.cpp alone: every other test source reads the same in any clone,
// so a compiler cache serves each clone from what another compiled.
#pragma once

namespace tovrin::test {

const char* SourceDir();
const char* BinaryDir();
const char* BundleDir();
const char* SanitizedDir();

}  // namespace tovrin::test

#define TOVRIN_SOURCE_DIR (::tovrin::test::SourceDir())
#define TOVRIN_BINARY_DIR (::tovrin::test::BinaryDir())
#define TOVRIN_BUNDLE_DIR (::tovrin::test::BundleDir())
#define TOVRIN_SANITIZED_DIR (::tovrin::test::SanitizedDir())
