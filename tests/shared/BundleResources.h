// The bundle's Resources folder of this build, for the tests that read its
// pictures and sounds.
#pragma once

#include <QString>

inline const QString kResources = QString(TOVRIN_BUNDLE_DIR) + "/Resources";
