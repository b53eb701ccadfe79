// The main window's own messages, beyond the shared texts: looked up under
// "Window1.<name>" like every localisable text, English by default.
#pragma once

#include <string>

namespace Window1Texts {

// An empty device list says why; one text per mode.
std::string kText_NoRecoverDevice();
std::string kText_NoSalvageDevice();
std::string kText_NoExploreDevice();
// A mounted volume the Recover list leaves out, "#volume" its device's node.
std::string kText_VolumeLeftOutUnreadable();
// The selected device has gone since the lists were made.
std::string kText_DeviceGone();
// Added to the quit question.
std::string kText_QuitStopsRecoveries();
// Attach Disk Image: the image is attached already ("#disks"); the file
// holds no disk image, or this account cannot read it ("#why" is the
// reason); the system failed (its reason follows); the file was attached as
// "#disk" but holds no partition table or volume; this computer's sudo rules
// refuse this account the program "#command" that attaches images.
std::string kText_ImageAlreadyAttached();
std::string kText_FileHoldsNoImage();
std::string kText_ImageUnreadable();
std::string kText_ImageNotAttached();
std::string kText_ImageHoldsNoVolume();
std::string kText_AttachCommandRefused();

}  // namespace Window1Texts
