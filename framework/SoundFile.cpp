/*
 * Turns AIFF and Sun audio contents into interleaved 16-bit little-endian samples, then wraps
 * those samples in a PCM WAV image with a 44-byte header. ReadSoundFile picks the reader by the
 * leading magic. Each reader checks lengths against the buffer before reading chunk data and
 * rejects implausible channel counts or rates. Both readers use swappedSamples to reverse the byte
 * order of each sample.
 */
#include "framework/SoundFile.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace fw {

namespace {

constexpr int kMostChannels = 8;
constexpr int kHighestRate = 384000;

quint32 bigEndian32(const char* at) { return qFromBigEndian<quint32>(at); }
quint16 bigEndian16(const char* at) { return qFromBigEndian<quint16>(at); }

// 16-bit big-endian samples as little-endian ones; an odd byte at the end is dropped.
QByteArray swappedSamples(const char* data, qint64 size) {
  // Masking the low bit makes the length even: 7 bytes give 6, swapped as three pairs.
  QByteArray samples(static_cast<qsizetype>(size & ~qint64(1)), Qt::Uninitialized);
  for (qsizetype at = 0; at < samples.size(); at += 2) {
    samples[at] = data[at + 1];
    samples[at + 1] = data[at];
  }
  return samples;
}

bool plausible(int channels, double rate) {
  return channels >= 1 && channels <= kMostChannels && rate >= 1 && rate <= kHighestRate;
}

// The sample rate of an AIFF "COMM" chunk: an 80-bit extended float.
double extendedFloat(const char* at) {
  const int exponent = bigEndian16(at) & 0x7FFF;
  const quint64 mantissa = qFromBigEndian<quint64>(at + 2);
  if (exponent == 0 || exponent == 0x7FFF) return 0;
  // 16383 is the extended format's exponent bias, and 63 puts the binary point after the explicit
  // integer bit. For 44100 Hz the exponent is 0x400E and the mantissa is 0xAC44 shifted left 48,
  // so the result is 0xAC44 * 2^48 * 2^-48 = 44100.
  return std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

// "FORM" size "AIFF", then chunks: "COMM" (channels, frames, bits, rate)
// and "SSND" (offset, block size, samples), each padded to an even length.
std::optional<SoundSamples> readAiff(const QByteArray& file) {
  const char* bytes = file.constData();
  const qint64 size = file.size();
  if (size < 12 || std::memcmp(bytes + 8, "AIFF", 4) != 0) return std::nullopt;
  bool common = false;
  int bits = 0;
  const char* samples = nullptr;
  qint64 sampleBytes = 0;
  SoundSamples sound;
  for (qint64 at = 12; at + 8 <= size;) {
    const char* chunk = bytes + at;
    const qint64 length = bigEndian32(chunk + 4);
    // Written as a subtraction so that a huge declared length cannot overflow the sum; a chunk
    // that runs past the end rejects the whole file.
    if (length > size - at - 8) return std::nullopt;
    if (std::memcmp(chunk, "COMM", 4) == 0 && length >= 18) {
      sound.channels = bigEndian16(chunk + 8);
      bits = bigEndian16(chunk + 14);
      const double rate = extendedFloat(chunk + 16);
      if (!plausible(sound.channels, rate)) return std::nullopt;
      sound.sampleRate = static_cast<int>(std::lround(rate));
      common = true;
    } else if (std::memcmp(chunk, "SSND", 4) == 0 && length >= 8) {
      const qint64 offset = bigEndian32(chunk + 8);
      if (offset > length - 8) return std::nullopt;
      // The samples start after the 8-byte chunk header, the 4-byte offset field, the 4-byte block
      // size field, and then the declared offset.
      samples = chunk + 16 + offset;
      sampleBytes = length - 8 - offset;
    }
    // Reading goes on after SSND, so a later COMM or SSND chunk replaces the earlier values.
    at += 8 + length + (length & 1);
  }
  // Only 16-bit samples pass; another bit depth, or a file lacking COMM or SSND, gives nothing.
  if (!common || bits != 16 || !samples) return std::nullopt;
  sound.littleEndian = swappedSamples(samples, sampleBytes);
  return sound;
}

// ".snd", data offset, data size, encoding (3: 16-bit linear PCM), rate, channels.
std::optional<SoundSamples> readSunAudio(const QByteArray& file) {
  const char* bytes = file.constData();
  const qint64 size = file.size();
  if (size < 24) return std::nullopt;
  const qint64 offset = bigEndian32(bytes + 4);
  const quint32 declared = bigEndian32(bytes + 8);  // all ones: unknown, to the end
  const quint32 encoding = bigEndian32(bytes + 12);
  SoundSamples sound;
  sound.sampleRate = static_cast<int>(bigEndian32(bytes + 16));
  sound.channels = static_cast<int>(bigEndian32(bytes + 20));
  if (encoding != 3 || offset < 24 || offset > size ||
      !plausible(sound.channels, bigEndian32(bytes + 16)))
    return std::nullopt;
  qint64 length = size - offset;
  // A declared size shorter than what follows the header wins; a longer one is cut to the bytes
  // present.
  if (declared != 0xFFFFFFFFu) length = std::min<qint64>(length, declared);
  sound.littleEndian = swappedSamples(bytes + offset, length);
  return sound;
}

void appendLittle32(QByteArray& out, quint32 value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

void appendLittle16(QByteArray& out, quint16 value) {
  char bytes[2];
  qToLittleEndian(value, bytes);
  out.append(bytes, 2);
}

}  // namespace

std::optional<SoundSamples> ReadSoundFile(const QByteArray& contents) {
  if (contents.size() > kLargestSoundFile) return std::nullopt;
  if (contents.startsWith("FORM")) return readAiff(contents);
  if (contents.startsWith(".snd")) return readSunAudio(contents);
  return std::nullopt;
}

QByteArray WaveFile(const SoundSamples& samples) {
  const auto dataSize = static_cast<quint32>(samples.littleEndian.size());
  const auto blockAlign = static_cast<quint16>(samples.channels * 2);
  QByteArray wave;
  wave.reserve(44 + samples.littleEndian.size());
  wave.append("RIFF");
  // The RIFF size counts everything after its own 8 bytes: the remaining 36 header bytes plus the
  // data.
  appendLittle32(wave, 36 + dataSize);
  wave.append("WAVEfmt ");
  appendLittle32(wave, 16);
  appendLittle16(wave, 1);  // PCM
  appendLittle16(wave, static_cast<quint16>(samples.channels));
  appendLittle32(wave, static_cast<quint32>(samples.sampleRate));
  // The byte rate is frames per second times bytes per frame: stereo at 44100 Hz gives 44100 * 4 =
  // 176400.
  appendLittle32(wave, static_cast<quint32>(samples.sampleRate) * blockAlign);
  appendLittle16(wave, blockAlign);
  appendLittle16(wave, 16);
  wave.append("data");
  appendLittle32(wave, dataSize);
  wave.append(samples.littleEndian);
  return wave;
}

}  // namespace fw
