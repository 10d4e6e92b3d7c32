#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <map>
#include <memory>

#include "platform/SystemSound.h"

namespace tvl {

// Sounds played through GTK's media support. Where the desktop cannot play the file (no media
// backend, no audio device) the display's event sound stands in, so every play still ends and
// reports it. Main thread only.
class LinuxSystemSound : public SystemSound {
 public:
  LinuxSystemSound();
  ~LinuxSystemSound() override;
  LinuxSystemSound(const LinuxSystemSound&) = delete;
  LinuxSystemSound& operator=(const LinuxSystemSound&) = delete;

  std::optional<SoundId> createSystemSound(const std::filesystem::path& file) override;
  void playSystemSound(SoundId sound, std::function<void()> finished) override;
  void disposeSystemSound(SoundId sound) override;

  // Plays that have ended, counted since start-up.
  int finishedPlays() const { return finishedPlays_; }

 private:
  class Play;
  void finish(Play* play);

  std::map<SoundId, std::filesystem::path> sounds_;
  std::map<Play*, std::unique_ptr<Play>> plays_;
  SoundId nextId_ = 1;
  int finishedPlays_ = 0;
};

}  // namespace tvl
