/*
 * Shows a modal GTK window with a button for what can be done with the shared items, then carries
 * out the choice. present() hands a new Sheet to sheets_; the Sheet asks targetsFor() which
 * buttons to show, and a click hides the window and starts copy, mail, open or save. These lead to
 * finish(), which destroys the window, releases the sheet and reports to the caller. Save waits
 * for a dialog's response, mail and open for a callback, so the sheet has to outlive the click
 * that started them.
 */
#include "LinuxShareSheet.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "LinuxHandles.h"
#include "platform/MainThread.h"
#include "platform/URL.h"

namespace tvl {

namespace {

using Kind = ShareItem::Kind;

// True as soon as one item is of one of the kinds; a request without items gives false.
bool has(const ShareSheetRequest& request, std::initializer_list<Kind> kinds) {
  return std::any_of(request.items.begin(), request.items.end(), [&](const ShareItem& item) {
    return std::find(kinds.begin(), kinds.end(), item.kind) != kinds.end();
  });
}

// The texts and links, one a line, as a person would paste them.
std::string joinedText(const ShareSheetRequest& request) {
  std::string text;
  for (const auto& item : request.items) {
    if (item.kind != Kind::Text && item.kind != Kind::Link) continue;
    // The break goes in only once there is text, so an empty first item leaves no blank line at
    // the top: "a" and "b" give "a", a line break, "b".
    if (!text.empty()) text += "\n";
    text += item.text;
  }
  return text;
}

// Encodes tightly packed RGBA pixels as PNG. The size check comes first because GdkPixbuf reads
// width * 4 bytes a row on trust: a 2 by 3 image must hold at least 2 * 3 * 4 = 24 bytes. The cast
// makes the product a std::size_t, so large dimensions do not overflow an int.
std::optional<std::vector<std::uint8_t>> png(const Image& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() < std::size_t(image.width) * image.height * 4)
    return std::nullopt;
  // The pixbuf only reads the pixels it borrows.
  auto pixbuf = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      const_cast<guchar*>(image.rgba.data()), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
      image.height, image.width * 4, nullptr, nullptr));
  gchar* buffer = nullptr;
  gsize size = 0;
  bool saved = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "png", nullptr, nullptr);
  // Takes the buffer before the result is looked at, so both returns below free it.
  GCharPtr encoded(buffer);
  if (!saved) return std::nullopt;
  return std::vector<std::uint8_t>(encoded.get(), encoded.get() + size);
}

// Gives nothing for text that does not parse as a URL as well as for a URL of another scheme, such
// as a web link.
std::optional<std::string> filePathFromURL(const std::string& text) {
  auto url = URL::parse(text);
  if (!url || !url->isFileURL()) return std::nullopt;
  return url->path();
}

// Nothing means the URL names no file or the file did not open. An empty file gives an empty
// vector, which callers still treat as a success.
std::optional<std::vector<std::uint8_t>> fileBytes(const std::string& url) {
  auto path = filePathFromURL(url);
  if (!path) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// What "save a copy" writes: the first file, else the first image; with its proposed name.
struct Copy {
  std::vector<std::uint8_t> bytes;
  std::string name;
};

// Walks the items once, in their order, so an image listed before a file is the one saved. A file
// that cannot be read or an image that cannot be encoded is passed over for the next item.
std::optional<Copy> firstCopy(const ShareSheetRequest& request) {
  for (const auto& item : request.items) {
    if (item.kind == Kind::File) {
      if (auto bytes = fileBytes(item.text))
        return Copy{*bytes, std::filesystem::path(filePathFromURL(item.text).value_or("file"))
                                .filename()
                                .string()};
    }
    if (item.kind == Kind::Image && item.image) {
      if (auto bytes = png(*item.image)) return Copy{*bytes, "image.png"};
    }
  }
  return std::nullopt;
}

}  // namespace

// One open sheet, until its work is done and its completion has run, or until the application
// quits. The work it hands on (mail, opening) answers only while the sheet is still there.
class LinuxShareSheet::Sheet : public std::enable_shared_from_this<Sheet> {
 public:
  Sheet(LinuxShareSheet& owner, ShareSheetRequest request, Completion completion)
      : owner_(owner), request_(std::move(request)), completion_(std::move(completion)),
        window_(GRef<GtkWidget>::retain(gtk_window_new())) {}
  // A sheet still open when the application quits closes here; a closed one is left as it is.
  ~Sheet() {
    // The handlers capture a bare `this`, so they go before the window is touched.
    connections_.clear();
    gtk_window_destroy(GTK_WINDOW(window_.get()));
  }

  void show(GtkWindow* parent) {
    auto* window = GTK_WINDOW(window_.get());
    gtk_window_set_title(window, request_.subject ? request_.subject->c_str() : "Share");
    gtk_window_set_modal(window, TRUE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_default_size(window, 320, -1);
    if (parent) gtk_window_set_transient_for(window, parent);
    auto* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    for (auto side : {&gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom,
                      &gtk_widget_set_margin_start, &gtk_widget_set_margin_end})
      side(box, 12);
    // The buttons follow the order of targetsFor(). The empty target added after them is the
    // cancel button: labelFor() falls through to "Cancel" for it, and its click finishes with no
    // activity.
    for (const auto& target : owner_.targetsFor(request_)) addButton(box, target);
    addButton(box, "");
    gtk_window_set_child(window, box);
    // TRUE stops GTK's own close handling, since finish() destroys the window itself. Closing the
    // window thus reports the same as the cancel button.
    connections_.push_back(connectSignal<gboolean>(window_.get(), "close-request", [this] {
      finish(std::nullopt, false);
      return TRUE;
    }));
    gtk_window_present(window);
  }

 private:
  static const char* labelFor(const std::string& target) {
    if (target == ActivityCopy) return "Copy to clipboard";
    if (target == ActivityMail) return "Send by email";
    if (target == ActivityOpen) return "Open with the default application";
    if (target == ActivitySave) return "Save a copy…";
    return "Cancel";
  }

  void addButton(GtkWidget* box, const std::string& target) {
    auto* button = gtk_button_new_with_label(labelFor(target));
    connections_.push_back(connectSignal<void>(button, "clicked", [this, target] {
      // Only hidden, not destroyed: the chosen work may still need the window, as save() does for
      // its dialog's parent. finish() destroys it.
      gtk_widget_set_visible(window_.get(), FALSE);
      if (target.empty()) return finish(std::nullopt, false);
      run(target);
    }));
    gtk_box_append(GTK_BOX(box), button);
  }

  // Anything that is not copy, mail or open is taken as save, so a new target needs its own line
  // here as well as in labelFor() and targetsFor().
  void run(const std::string& target) {
    if (target == ActivityCopy) return copy();
    if (target == ActivityMail) return mail();
    if (target == ActivityOpen) return open();
    save();
  }

  void copy() {
    auto text = joinedText(request_);
    // With no text or link to copy, a file's URL is copied as text; among several files the last
    // one is used.
    if (text.empty()) {
      for (const auto& item : request_.items)
        if (item.kind == Kind::File) text = item.text;
    }
    bool copied = false;
    if (!text.empty() && owner_.pasteboard_) {
      owner_.pasteboard_->setValue(text, "public.utf8-plain-text");
      // Reached when there is no text or no pasteboard. The image goes to GTK's clipboard
      // directly, as a texture made from its PNG bytes; if encoding or loading fails, `copied`
      // stays false and the caller hears of it.
      copied = true;
    } else if (auto image = firstImage(); image && gdk_display_get_default()) {
      if (auto bytes = png(*image)) {
        auto glib = GRef<GBytes>::adopt(g_bytes_new(bytes->data(), bytes->size()));
        auto texture = GRef<GdkTexture>::adopt(gdk_texture_new_from_bytes(glib.get(), nullptr));
        if (texture) {
          gdk_clipboard_set_texture(gdk_display_get_clipboard(gdk_display_get_default()),
                                    texture.get());
          copied = true;
        }
      }
    }
    finish(ActivityCopy, copied);
  }

  void mail() {
    MailDraft draft;
    auto text = joinedText(request_);
    if (!text.empty()) draft.body = text;
    draft.subject = request_.subject;
    for (const auto& item : request_.items) {
      if (item.kind == Kind::File) {
        if (auto bytes = fileBytes(item.text)) {
          // fileBytes() succeeded, so the same URL has already given a path and the optional holds
          // a value. Files that cannot be read are left out of the draft.
          auto name = std::filesystem::path(*filePathFromURL(item.text)).filename().string();
          draft.attachments.push_back(MailAttachment{*bytes, "application/octet-stream", name});
        }
      } else if (item.kind == Kind::Image && item.image) {
        if (auto bytes = png(*item.image))
          draft.attachments.push_back(MailAttachment{*bytes, "image/png", "image.png"});
      }
    }
    // mail_ needs no check, because the button is offered only when targetsFor() found a composer.
    // The weak pointer lets a late answer pass unheard once the sheet is gone.
    owner_.mail_->present(draft, [weak = weak_from_this()](MailComposeResult result) {
      if (auto self = weak.lock()) self->finish(ActivityMail, result == MailComposeResult::Sent);
    });
  }

  void open() {
    std::string url;
    // The first link or file in item order wins; later ones are not opened.
    for (const auto& item : request_.items)
      if (url.empty() && (item.kind == Kind::Link || item.kind == Kind::File)) url = item.text;
    owner_.opener_->openURL(url, [weak = weak_from_this()](const SystemOpener::Failure& failure) {
      if (auto self = weak.lock()) self->finish(ActivityOpen, !failure);
    });
  }

  void save() {
    auto copy = firstCopy(request_);
    if (!copy) return finish(ActivitySave, false);
    // Kept in a member because the bytes are written only when the dialog answers, after this
    // method has returned.
    copy_ = std::move(*copy);
    chooser_ = GRef<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
        "Save a copy", GTK_WINDOW(window_.get()), GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel"));
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser_.get()), copy_.name.c_str());
    connections_.push_back(connectSignal<void, gint>(chooser_.get(), "response",
                                                     [this](gint response) { saved(response); }));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser_.get()));
  }

  // Any response but accept leaves `written` false, so a cancelled dialog is reported as a save
  // that was not completed.
  void saved(int response) {
    bool written = false;
    if (response == GTK_RESPONSE_ACCEPT) {
      auto file = GRef<GFile>::adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser_.get())));
      GError* error = nullptr;
      // A null file skips the write and leaves `error` null; a failed write sets it, and the owner
      // below frees it.
      written = file && g_file_replace_contents(file.get(),
                                                reinterpret_cast<const char*>(copy_.bytes.data()),
                                                copy_.bytes.size(), nullptr, FALSE,
                                                G_FILE_CREATE_NONE, nullptr, nullptr, &error);
      GErrorPtr owned(error);
    }
    finish(ActivitySave, written);
  }

  std::shared_ptr<const Image> firstImage() const {
    for (const auto& item : request_.items)
      if (item.kind == Kind::Image && item.image) return item.image;
    return nullptr;
  }

  // The completion runs once; the sheet goes in a later turn.
  void finish(const std::optional<std::string>& activity, bool completed) {
    // Moved to a local first, so it can run last, when the window is destroyed and the sheet
    // released, without reading the member again.
    auto completion = std::move(completion_);
    gtk_window_destroy(GTK_WINDOW(window_.get()));
    owner_.sheets_.release(this);
    if (completion) completion(activity, completed);
  }

  LinuxShareSheet& owner_;
  ShareSheetRequest request_;
  Completion completion_;
  // Holds its own reference, so the pointer stays valid for the destructor after finish() has
  // destroyed the window.
  GRef<GtkWidget> window_;
  GRef<GtkFileChooserNative> chooser_;
  std::vector<SignalConnection> connections_;
  Copy copy_;
};

LinuxShareSheet::LinuxShareSheet(std::function<GtkWindow*()> window,
                                 std::shared_ptr<Pasteboard> pasteboard,
                                 std::shared_ptr<MailComposer> mail,
                                 std::shared_ptr<SystemOpener> opener)
    : window_(std::move(window)),
      pasteboard_(std::move(pasteboard)),
      mail_(std::move(mail)),
      opener_(std::move(opener)) {}

// Mail and open also depend on the services given to the constructor, and exclusions are applied
// last, over the whole list. A single link, with both services present and mail able to send,
// gives copy, mail, open; save needs a file or an image.
std::vector<std::string> LinuxShareSheet::targetsFor(const ShareSheetRequest& request) const {
  std::vector<std::string> targets;
  bool anything = !request.items.empty();
  if (anything) targets.push_back(ActivityCopy);
  if (anything && mail_ && mail_->canSendMail()) targets.push_back(ActivityMail);
  if (has(request, {Kind::Link, Kind::File}) && opener_) targets.push_back(ActivityOpen);
  if (has(request, {Kind::File, Kind::Image})) targets.push_back(ActivitySave);
  std::erase_if(targets, [&](const std::string& target) {
    const auto& excluded = request.excludedActivityTypes;
    return std::find(excluded.begin(), excluded.end(), target) != excluded.end();
  });
  return targets;
}

// Defaulted here, where Sheet is a complete type. sheets_ is the last member and so destroyed
// first, while the services its sheets use still exist.
LinuxShareSheet::~LinuxShareSheet() = default;

// The sheet is made as a shared_ptr because mail() and open() rely on weak_from_this(). Without a
// window to ask for, it is shown with no parent.
void LinuxShareSheet::present(const ShareSheetRequest& request, Completion completion) {
  TVL_ASSERT_MAIN_THREAD();
  sheets_.add(std::make_shared<Sheet>(*this, request, std::move(completion)))
      .show(window_ ? window_() : nullptr);
}

}  // namespace tvl
