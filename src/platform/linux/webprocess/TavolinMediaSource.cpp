// Runs inside the web content process. Its media player cannot load the application's own
// scheme (it only loads http, https and blob URLs through the page), so this module gives
// it a GStreamer source for that scheme, which reads the site's files with random access.
// It can go once the web view's media player loads custom schemes through the page.
#include <gst/base/gstbasesrc.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "GOwned.h"
#include "GRef.h"
#include "platform/ConfinedPaths.h"
#include "TavolinMediaSource.h"

namespace {

std::vector<std::string> gSchemes;
std::vector<const gchar*> gProtocols;
std::string gRoot;
std::optional<tvl::ConfinedPaths> gAppFiles;
std::future<void> gRegistered;
constexpr const char* kAppFilePrefix = "/_app_file_";

struct TavolinMediaSource {
  GstBaseSrc parent;
  gchar* uri;
  gchar* path;
  bool isAppFile;  // named by its absolute path, and confined to the application's folders
  int fd;
};

struct TavolinMediaSourceClass {
  GstBaseSrcClass parent;
};

// Declared ahead because the type definition below names it.
void uriHandlerInit(gpointer iface, gpointer);

G_DEFINE_TYPE_WITH_CODE(TavolinMediaSource, tavolin_media_source, GST_TYPE_BASE_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_URI_HANDLER, uriHandlerInit))

TavolinMediaSource* self(gpointer object) { return reinterpret_cast<TavolinMediaSource*>(object); }

// The search resumes where the cut was made, so text before it is not scanned again.
std::string removingAll(std::string text, const std::string& part) {
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
    text.erase(at, part.size());
  return text;
}

// The file of a URL of the scheme, as the host's scheme handler reads it: "/_app_file_" and an
// absolute path, which must lead inside the application's folders when it is opened, or a path
// inside the site folder; nothing for any other path.
gchar* fileForURI(const gchar* uri, bool& isAppFile) {
  auto parsed = tvl::GRef<GUri>::adopt(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
  if (!parsed) return nullptr;
  std::string path = g_uri_get_path(parsed.get());
  isAppFile = path.rfind(kAppFilePrefix, 0) == 0;
  if (isAppFile) return g_strdup(removingAll(path, kAppFilePrefix).c_str());
  tvl::GStrvPtr parts(g_strsplit(path.c_str(), "/", -1));
  bool climbs = false;
  for (gchar** part = parts.get(); *part; ++part) climbs = climbs || g_strcmp0(*part, "..") == 0;
  if (climbs || path.empty()) return nullptr;
  return g_build_filename(gRoot.c_str(), path.c_str(), nullptr);
}

GstURIType uriType(GType) { return GST_URI_SRC; }
// GStreamer gets the array itself, not a copy, so it has to live as long as the process.
const gchar* const* protocols(GType) { return gProtocols.data(); }
gchar* getURI(GstURIHandler* handler) { return g_strdup(self(handler)->uri); }

gboolean setURI(GstURIHandler* handler, const gchar* uri, GError** error) {
  bool isAppFile = false;
  gchar* path = fileForURI(uri, isAppFile);
  if (!path) {
    g_set_error(error, GST_URI_ERROR, GST_URI_ERROR_BAD_URI, "Not a file of the site: %s", uri);
    return FALSE;
  }
  auto* source = self(handler);
  g_free(source->uri);
  g_free(source->path);
  source->uri = g_strdup(uri);
  source->path = path;
  source->isAppFile = isAppFile;
  return TRUE;
}

void uriHandlerInit(gpointer iface, gpointer) {
  auto* handler = static_cast<GstURIHandlerInterface*>(iface);
  handler->get_type = uriType;
  handler->get_protocols = protocols;
  handler->get_uri = getURI;
  handler->set_uri = setURI;
}

// The file is checked as opened, and a FIFO or a device is never waited on.
std::optional<tvl::OpenedFile> openFile(const TavolinMediaSource& source) {
  if (!source.path) return std::nullopt;
  if (!source.isAppFile) return tvl::OpenedFile::open(source.path);
  return gAppFiles ? gAppFiles->open(source.path) : std::nullopt;
}

gboolean start(GstBaseSrc* base) {
  auto* source = self(base);
  auto file = openFile(*source);
  source->fd = file ? file->release() : -1;
  if (source->fd < 0) {
    GST_ELEMENT_ERROR(base, RESOURCE, OPEN_READ, ("Cannot open %s", source->uri), (nullptr));
    return FALSE;
  }
  return TRUE;
}

gboolean stop(GstBaseSrc* base) {
  auto* source = self(base);
  if (source->fd >= 0) close(source->fd);
  // Marks the descriptor as closed, so a second stop does not close a number that may by then
  // belong to another file.
  source->fd = -1;
  return TRUE;
}

gboolean getSize(GstBaseSrc* base, guint64* size) {
  struct stat status;
  if (fstat(self(base)->fd, &status) != 0) return FALSE;
  *size = guint64(status.st_size);
  return TRUE;
}

gboolean isSeekable(GstBaseSrc*) { return TRUE; }

// Reads at the offset given, without moving a file position, so a seek needs no step of its own.
// With 1000 bytes left and 4096 asked for, the buffer shrinks to 1000; a read at the very end
// gives 0, which ends the stream.
GstFlowReturn fill(GstBaseSrc* base, guint64 offset, guint length, GstBuffer* buffer) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) return GST_FLOW_ERROR;
  ssize_t read = pread(self(base)->fd, map.data, length, off_t(offset));
  // Unmapped on every outcome of the read, and before the resize.
  gst_buffer_unmap(buffer, &map);
  if (read < 0) return GST_FLOW_ERROR;
  if (read == 0) return GST_FLOW_EOS;
  gst_buffer_resize(buffer, 0, read);
  return GST_FLOW_OK;
}

void finalize(GObject* object) {
  auto* source = self(object);
  g_free(source->uri);
  g_free(source->path);
  // The parent's finalize comes last, as it releases the instance itself.
  G_OBJECT_CLASS(tavolin_media_source_parent_class)->finalize(object);
}

void tavolin_media_source_class_init(TavolinMediaSourceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  auto* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element, "Tavolin media source", "Source/File",
                                        "Reads the application's media files", "Tavolin");
  static GstStaticPadTemplate pad =
      GST_STATIC_PAD_TEMPLATE("src", GST_PAD_SRC, GST_PAD_ALWAYS, GST_STATIC_CAPS_ANY);
  gst_element_class_add_static_pad_template(element, &pad);
  auto* base = GST_BASE_SRC_CLASS(klass);
  // The base class drives these: it opens through start, asks for size and data while running, and
  // closes through stop.
  base->start = start;
  base->stop = stop;
  base->get_size = getSize;
  base->is_seekable = isSeekable;
  base->fill = fill;
}

void tavolin_media_source_init(TavolinMediaSource* source) {
  // Zeroed memory would mean descriptor 0, which is a valid one that stop would close.
  source->fd = -1;
  // In bytes, the offsets handed to fill are file offsets and match getSize.
  gst_base_src_set_format(GST_BASE_SRC(source), GST_FORMAT_BYTES);
}

}  // namespace

void registerMediaSource(const std::vector<std::string>& schemes, const std::string& root,
                         const std::vector<std::filesystem::path>& appFileRoots) {
  gSchemes = schemes;
  gRoot = root;
  gAppFiles.emplace(appFileRoots);
  for (const auto& scheme : gSchemes) gProtocols.push_back(scheme.c_str());
  gProtocols.push_back(nullptr);
  if (gSchemes.empty() || gRoot.empty()) return;
  // GStreamer's start reads its registry, some milliseconds that the process's own start and
  // the page's first request need not wait for.
  gRegistered = std::async(std::launch::async, [] {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return;
    gst_element_register(nullptr, "tavolinmediasrc", GST_RANK_PRIMARY + 1,
                         tavolin_media_source_get_type());
  });
}

void awaitMediaSource() {
  if (gRegistered.valid()) gRegistered.wait();
}
