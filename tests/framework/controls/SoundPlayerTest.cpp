// The sound player where the computer has no audio output, as here: every
// sound is taken in by Qt Multimedia and plays without a word; a test's seam
// hears what is asked for instead.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSoundEffect>

#include <algorithm>

#include "framework/Picture.h"
#include "framework/Sound.h"
#include "tests/support/EventLoop.h"

namespace {

const QString kResources = QString(TOVRIN_BUNDLE_DIR) + "/Resources";

}  // namespace

// There is no audio device here: every sound plays without a word, again and
// again, once Qt Multimedia has taken it in; only a file that is missing or
// no sound fails.
TEST(Sounds, PlayingWithoutAnAudioDeviceGoesOnSilently) {
  fw::PictureStore::setFolder(kResources);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(fw::PlaySound("click.aif"));
    EXPECT_TRUE(fw::PlaySound("EndGong.au"));
  }
  const QList<QSoundEffect*> effects = qApp->findChildren<QSoundEffect*>();
  ASSERT_EQ(effects.size(), 2) << "each sound is read once";
  ASSERT_TRUE(runEventsUntil([&] {
    return std::none_of(effects.begin(), effects.end(),
                        [](QSoundEffect* e) { return e->status() == QSoundEffect::Loading; });
  }));
  for (QSoundEffect* effect : effects) EXPECT_EQ(effect->status(), QSoundEffect::Ready);
  EXPECT_FALSE(fw::PlaySound("missing.aif"));
  EXPECT_FALSE(fw::PlaySound("iconaction.jpg")) << "a picture is no sound";
  {
    fw::SoundSeam seam;
    EXPECT_TRUE(fw::PlaySound("EndGong.au"));
    EXPECT_EQ(seam.played, std::vector<std::string>{"EndGong.au"});
  }
  fw::PictureStore::setFolder({});
}
