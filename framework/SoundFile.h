// The sound files the program ships, read into what the player takes.
//
// The program's sounds are AIFF (".aif") and Sun audio (".au") files of
// 16-bit linear PCM, as sox writes them; Qt's sound effects play WAV. Each
// is turned into the same samples in a WAV file image, held in memory.
#pragma once

#include <QByteArray>

#include <optional>

namespace fw {

// Sound files longer than this are refused unread.
inline constexpr qint64 kLargestSoundFile = 8 * 1024 * 1024;

struct SoundSamples {
  int channels = 0;
  int sampleRate = 0;       // frames per second
  QByteArray littleEndian;  // 16-bit signed samples, channels interleaved
};

// The samples of an AIFF or Sun audio file's contents; nothing when the
// contents are neither, are damaged, or hold anything but 16-bit linear PCM.
std::optional<SoundSamples> ReadSoundFile(const QByteArray& contents);

// A WAV file image of the samples.
QByteArray WaveFile(const SoundSamples& samples);

}  // namespace fw
