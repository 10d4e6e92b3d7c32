/*
 * Simulates system sounds on the run loop's clock. A file is registered under an id, each play of
 * that id is logged with its start time, and a posted timer ends the play. Nothing is heard, and a
 * play ends only when the loop reaches its time.
 */
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/SystemSound.h"

namespace tvl {

// Plays take `playSeconds` of the loop's time; a test reads what was played and when.
class SimSystemSound : public SystemSound {
 public:
  struct Play {
    std::filesystem::path file;
    double startedAt = 0;
  };

  explicit SimSystemSound(std::shared_ptr<RunLoop> runLoop) : runLoop_(std::move(runLoop)) {}

  std::optional<SoundId> createSystemSound(const std::filesystem::path& file) override {
    TVL_ASSERT_MAIN_THREAD();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    sounds_[nextId_] = file;
    // Ids count up from 1 and are not reused after disposal.
    return nextId_++;
  }
  void playSystemSound(SoundId sound, std::function<void()> finished) override {
    TVL_ASSERT_MAIN_THREAD();
    auto it = sounds_.find(sound);
    // An unknown or disposed id plays nothing, and `finished` is not called.
    if (it == sounds_.end()) return;
    plays.push_back(Play{it->second, runLoop_->now()});
    ++playing_;
    // With plays of 0.5 seconds, a second one started 0.3 seconds after the first makes this 2.
    maxPlayingAtOnce = std::max(maxPlayingAtOnce, playing_);
    // The timer holds a bare `this`, so this object must outlive its pending plays. Disposing of
    // the sound meanwhile does not stop them.
    runLoop_->postAfter(playSeconds, [this, finished = std::move(finished)] {
      --playing_;
      if (finished) finished();
    });
  }
  void disposeSystemSound(SoundId sound) override {
    TVL_ASSERT_MAIN_THREAD();
    if (sounds_.erase(sound) > 0) ++disposedCount;
  }

  // Sounds created and not disposed of.
  std::size_t liveCount() const { return sounds_.size(); }

  double playSeconds = 0.5;
  std::vector<Play> plays;
  int maxPlayingAtOnce = 0;
  int disposedCount = 0;

 private:
  std::shared_ptr<RunLoop> runLoop_;
  std::map<SoundId, std::filesystem::path> sounds_;
  SoundId nextId_ = 1;
  int playing_ = 0;
};

}  // namespace tvl
