#include "platform/linux/LinuxSystemSound.h"

#include <fstream>

#include "platform/linux/GObjectPtr.h"

namespace tvl {

namespace {

// How long the event sound stands for a play, and the longest a short sound may take.
constexpr guint kEventSoundMilliseconds = 150;
constexpr guint kLongestPlayMilliseconds = 10000;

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
        stream_(GObjectPtr<GtkMediaStream>::adopt(gtk_media_file_new_for_filename(file.c_str()))) {
    ended_ = connectSignal<void, GParamSpec*>(stream_.get(), "notify::ended",
                                              [this](GParamSpec*) { end(); });
    error_ = connectSignal<void, GParamSpec*>(stream_.get(), "notify::error",
                                              [this](GParamSpec*) { standIn(); });
    guard_ = g_timeout_add(kLongestPlayMilliseconds, &Play::timedOut, this);
    if (gtk_media_stream_get_error(stream_.get())) {
      standIn();
      return;
    }
    gtk_media_stream_play(stream_.get());
  }
  ~Play() {
    if (guard_) g_source_remove(guard_);
    if (standIn_) g_source_remove(standIn_);
    if (endSource_) g_source_remove(endSource_);
  }

  std::function<void()> takeFinished() { return std::move(finished_); }

 private:
  static gboolean timedOut(gpointer data) {
    auto* play = static_cast<Play*>(data);
    play->guard_ = 0;
    play->end();
    return G_SOURCE_REMOVE;
  }
  static gboolean standInEnded(gpointer data) {
    auto* play = static_cast<Play*>(data);
    play->standIn_ = 0;
    play->end();
    return G_SOURCE_REMOVE;
  }
  void standIn() {
    if (standIn_ || ending_) return;
    if (auto* display = gdk_display_get_default()) gdk_display_beep(display);
    standIn_ = g_timeout_add(kEventSoundMilliseconds, &Play::standInEnded, this);
  }
  void end() {
    if (ending_) return;
    ending_ = true;
    // Finishing may run the next play; this one goes once the handlers have returned.
    endSource_ = g_idle_add(
        [](gpointer data) {
          auto* play = static_cast<Play*>(data);
          play->endSource_ = 0;
          play->owner_.finish(play);
          return G_SOURCE_REMOVE;
        },
        this);
  }

  LinuxSystemSound& owner_;
  std::function<void()> finished_;
  GObjectPtr<GtkMediaStream> stream_;
  SignalConnection ended_;
  SignalConnection error_;
  guint guard_ = 0;
  guint standIn_ = 0;
  guint endSource_ = 0;
  bool ending_ = false;
};

LinuxSystemSound::LinuxSystemSound() = default;
LinuxSystemSound::~LinuxSystemSound() = default;

std::optional<SystemSound::SoundId> LinuxSystemSound::createSystemSound(
    const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error) || !hasContent(file)) return std::nullopt;
  SoundId id = nextId_++;
  sounds_[id] = file;
  return id;
}

void LinuxSystemSound::playSystemSound(SoundId sound, std::function<void()> finished) {
  auto it = sounds_.find(sound);
  if (it == sounds_.end()) return;
  auto play = std::make_unique<Play>(*this, it->second, std::move(finished));
  plays_[play.get()] = std::move(play);
}

void LinuxSystemSound::disposeSystemSound(SoundId sound) { sounds_.erase(sound); }

void LinuxSystemSound::finish(Play* play) {
  auto it = plays_.find(play);
  if (it == plays_.end()) return;
  auto finished = it->second->takeFinished();
  plays_.erase(it);
  ++finishedPlays_;
  if (finished) finished();
}

}  // namespace tvl
