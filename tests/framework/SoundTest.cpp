// The program's sound files: the bundle's exist and decode to sound worth
// hearing; damaged or foreign files are refused. (Playing them is tried in
// controls/SoundPlayerTest.cpp, outside the sanitizers: Qt Multimedia's sample
// cache leaves its own objects behind at exit.)
#include <gtest/gtest.h>

#include <QAudioFormat>
#include <QBuffer>
#include <QWaveDecoder>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "framework/SoundFile.h"
#include "tests/support/WholeFile.h"

namespace {

const std::filesystem::path kResources = std::filesystem::path(TOVRIN_BUNDLE_DIR) / "Resources";

// The loudest sample, as a share of full scale.
double peak(const fw::SoundSamples& sound) {
  int loudest = 0;
  for (qsizetype at = 0; at + 1 < sound.littleEndian.size(); at += 2)
    loudest = std::max(
        loudest, std::abs(int(qFromLittleEndian<qint16>(sound.littleEndian.constData() + at))));
  return loudest / 32768.0;
}

}  // namespace

TEST(Sounds, TheBundlesSoundsExistAndDecode) {
  const struct {
    const char* file;
    double shortest, longest;  // seconds
  } sounds[] = {{"click.aif", 0.01, 0.2}, {"EndGong.au", 1.0, 5.0}};
  for (const auto& s : sounds) {
    SCOPED_TRACE(s.file);
    const std::optional<fw::SoundSamples> sound =
        fw::ReadSoundFile(QByteArray::fromStdString(ReadWholeFile(kResources / s.file)));
    ASSERT_TRUE(sound);
    const double seconds =
        sound->littleEndian.size() / 2.0 / sound->channels / std::max(1, sound->sampleRate);
    EXPECT_GE(seconds, s.shortest);
    EXPECT_LE(seconds, s.longest);
    EXPECT_GT(peak(*sound), 0.2) << "loud enough to hear";
    EXPECT_LT(peak(*sound), 1.0) << "not clipped";

    // What the player is given is a WAV file that Qt Multimedia reads.
    QByteArray wave = fw::WaveFile(*sound);
    QBuffer buffer(&wave);
    buffer.open(QIODevice::ReadOnly);
    QWaveDecoder decoder(&buffer);
    ASSERT_TRUE(decoder.open(QIODevice::ReadOnly));
    EXPECT_EQ(decoder.audioFormat().sampleRate(), sound->sampleRate);
    EXPECT_EQ(decoder.audioFormat().channelCount(), sound->channels);
    EXPECT_EQ(decoder.audioFormat().sampleFormat(), QAudioFormat::Int16);
    EXPECT_EQ(decoder.size(), sound->littleEndian.size());
  }
}

TEST(Sounds, DamagedOrForeignSoundFilesAreRefused) {
  const QByteArray aiff = QByteArray::fromStdString(ReadWholeFile(kResources / "click.aif"));
  const QByteArray au = QByteArray::fromStdString(ReadWholeFile(kResources / "EndGong.au"));
  ASSERT_FALSE(aiff.isEmpty());
  ASSERT_FALSE(au.isEmpty());
  QByteArray eightBit = aiff;
  eightBit[eightBit.indexOf("COMM") + 14] = 0;  // sample size 8
  eightBit[eightBit.indexOf("COMM") + 15] = 8;
  QByteArray muLaw = au;
  muLaw[15] = 1;  // encoding 1: mu-law
  QByteArray pastTheEnd = au;
  qToBigEndian<quint32>(au.size() + 1, pastTheEnd.data() + 4);  // data offset
  QByteArray longChunk = aiff;
  qToBigEndian<quint32>(0x7FFFFFF0, longChunk.data() + longChunk.indexOf("SSND") + 4);
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", {}},
      {"a WAV file", fw::WaveFile({1, 8000, QByteArray(16, '\1')})},
      {"an AIFF file cut in its header", aiff.left(20)},
      {"8-bit samples", eightBit},
      {"a chunk longer than the file", longChunk},
      {"mu-law samples", muLaw},
      {"data beyond the file's end", pastTheEnd},
      {"too large", "FORM" + QByteArray(fw::kLargestSoundFile, '\0')},
  };
  for (const auto& c : cases) EXPECT_FALSE(fw::ReadSoundFile(c.bytes)) << c.what;
}
