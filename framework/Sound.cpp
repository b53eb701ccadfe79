#include "framework/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <stdexcept>

#include "framework/Picture.h"
#include "framework/SoundFile.h"

namespace fw {

namespace {

SoundSeam* activeSeam = nullptr;

// The sound's samples as a WAV image in a data address, which QSoundEffect
// reads as it reads a file.
QUrl waveAddress(const QString& fileName) {
  QFile file(QDir(PictureStore::folder()).filePath(fileName));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSoundFile) return {};
  const std::optional<SoundSamples> samples = ReadSoundFile(file.readAll());
  if (!samples) return {};
  return QUrl(QStringLiteral("data:audio/wav;base64,") +
              QString::fromLatin1(WaveFile(*samples).toBase64()));
}

QHash<QString, QSoundEffect*>& loadedSounds() {
  static QHash<QString, QSoundEffect*> sounds;
  return sounds;
}

QSoundEffect* soundNamed(const QString& fileName) {
  if (QSoundEffect* sound = loadedSounds().value(fileName)) return sound;
  const QUrl address = waveAddress(fileName);
  if (address.isEmpty()) return nullptr;
  auto* sound = new QSoundEffect(qApp);  // kept for the run
  sound->setSource(address);
  loadedSounds().insert(fileName, sound);
  return sound;
}

}  // namespace

bool PlaySound(const QString& fileName) {
  if (activeSeam) {
    activeSeam->played.push_back(fileName.toStdString());
    return true;
  }
  QSoundEffect* sound = soundNamed(fileName);
  if (!sound) return false;
  if (QMediaDevices::defaultAudioOutput().isNull()) return true;  // nothing to play it on
  sound->stop();  // a sound asked for again starts again
  sound->play();
  return true;
}

SoundSeam::SoundSeam() {
  if (activeSeam) throw std::logic_error("a sound seam is active already");
  activeSeam = this;
}

SoundSeam::~SoundSeam() { activeSeam = nullptr; }

}  // namespace fw
