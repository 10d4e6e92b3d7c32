#include "LinuxSystemSound.h"

#include <fstream>

#include "GLibSource.h"
#include "LinuxHandles.h"
#include "platform/MainThread.h"

namespace tvl {

namespace {

// How long the event sound stands for a play, and the longest a short sound may take.
constexpr std::chrono::milliseconds kEventSound{150};
constexpr std::chrono::milliseconds kLongestPlay{10000};

// An empty or unreadable file is no sound; the media backend judges the rest when it plays.
bool hasContent(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[4] = {};
  return in.read(head, sizeof head) && in.gcount() == sizeof head;
}

}  // namespace

// One play of a file: ends when the stream ends, fails, or takes far too long.
class LinuxSystemSound::Play {
 public:
  Play(LinuxSystemSound& owner, const std::filesystem::path& file, std::function<void()> finished)
      : owner_(owner), finished_(std::move(finished)),
        stream_(GRef<GtkMediaStream>::adopt(gtk_media_file_new_for_filename(file.c_str()))) {
    streamEnded_ = connectSignal<void, GParamSpec*>(stream_.get(), "notify::ended",
                                              [this](GParamSpec*) { end(); });
    error_ = connectSignal<void, GParamSpec*>(stream_.get(), "notify::error",
                                              [this](GParamSpec*) { standIn(); });
    guard_ = GLibSource::timeout(kLongestPlay, [this] { return endNow(); });
    if (gtk_media_stream_get_error(stream_.get())) {
      standIn();
      return;
    }
    gtk_media_stream_play(stream_.get());
  }
  std::function<void()> takeFinished() { return std::move(finished_); }

 private:
  bool endNow() {
    end();
    return false;
  }
  void standIn() {
    if (standIn_.active() || ending_) return;
    if (auto* display = gdk_display_get_default()) gdk_display_beep(display);
    standIn_ = GLibSource::timeout(kEventSound, [this] { return endNow(); });
  }
  void end() {
    if (ending_) return;
    ending_ = true;
    // Finishing may run the next play; this one goes once the handlers have returned.
    ended_ = GLibSource::idle([this] {
      owner_.finish(this);
      return false;
    });
  }

  LinuxSystemSound& owner_;
  std::function<void()> finished_;
  GRef<GtkMediaStream> stream_;
  SignalConnection streamEnded_;
  SignalConnection error_;
  GLibSource guard_;
  GLibSource standIn_;
  GLibSource ended_;
  bool ending_ = false;
};

LinuxSystemSound::LinuxSystemSound() = default;
LinuxSystemSound::~LinuxSystemSound() = default;

std::optional<SystemSound::SoundId> LinuxSystemSound::createSystemSound(
    const std::filesystem::path& file) {
  TVL_ASSERT_MAIN_THREAD();
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error) || !hasContent(file)) return std::nullopt;
  SoundId id = nextId_++;
  sounds_[id] = file;
  return id;
}

void LinuxSystemSound::playSystemSound(SoundId sound, std::function<void()> finished) {
  TVL_ASSERT_MAIN_THREAD();
  auto it = sounds_.find(sound);
  if (it == sounds_.end()) return;
  auto play = std::make_unique<Play>(*this, it->second, std::move(finished));
  plays_[play.get()] = std::move(play);
}

void LinuxSystemSound::disposeSystemSound(SoundId sound) {
  TVL_ASSERT_MAIN_THREAD();
  sounds_.erase(sound);
}

void LinuxSystemSound::finish(Play* play) {
  auto it = plays_.find(play);
  if (it == plays_.end()) return;
  auto finished = it->second->takeFinished();
  plays_.erase(it);
  ++finishedPlays_;
  if (finished) finished();
}

}  // namespace tvl
