/*
 * Returns the build's paths from macros that are defined only when this file is compiled.
 */
#include "tests/support/TestPaths.h"

namespace tovrin::test {

const char* SourceDir() { return TOVRIN_TEST_SOURCE_DIR; }
const char* BinaryDir() { return TOVRIN_TEST_BINARY_DIR; }
const char* BundleDir() { return TOVRIN_TEST_BUNDLE_DIR; }
const char* SanitizedDir() { return TOVRIN_TEST_SANITIZED_DIR; }

}  // namespace tovrin::test
