// The program's own sounds: files in the folder the pictures come from (the
// bundle's Resources), each read on first use and kept for the rest of the
// run; one that cannot be read is looked for again at its next use. A sound
// plays without waiting for it, through Qt Multimedia's QSoundEffect; where
// the computer has no audio output nothing is heard and the program goes on.
//
// While a SoundSeam lives, nothing plays: every sound asked for is recorded
// in it instead, so a test sees which sounds the program asks for, and when.
#pragma once

#include <QString>

#include <string>
#include <vector>

namespace fw {

// Plays the sound file of that name ("click.aif"). False when the file is
// missing, or is not a sound file the program reads (fw::ReadSoundFile).
bool PlaySound(const QString& fileName);

class SoundSeam {
 public:
  SoundSeam();
  ~SoundSeam();
  SoundSeam(const SoundSeam&) = delete;
  SoundSeam& operator=(const SoundSeam&) = delete;

  std::vector<std::string> played;  // file names, in the order asked
};

}  // namespace fw
