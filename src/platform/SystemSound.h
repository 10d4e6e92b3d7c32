#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace tvl {

// Short sound files played without any controls. Main thread only.
class SystemSound {
 public:
  using SoundId = std::uint32_t;

  virtual ~SystemSound() = default;
  // Nothing when the file cannot be read as a sound.
  virtual std::optional<SoundId> createSystemSound(const std::filesystem::path& file) = 0;
  // `finished` runs once on the main thread when this play has ended.
  virtual void playSystemSound(SoundId sound, std::function<void()> finished) = 0;
  virtual void disposeSystemSound(SoundId sound) = 0;
};

}  // namespace tvl
