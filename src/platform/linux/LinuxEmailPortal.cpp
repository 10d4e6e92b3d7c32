/*
 * Passes a mail draft to the portal: compose() moves the completion to the heap and sends it along
 * as user data, and finished() takes it back, maps the result and calls it.
 */
#include "LinuxEmailPortal.h"

#include "platform/MainThread.h"

namespace tvl {

namespace {

constexpr const char* kEmailInterface = "org.freedesktop.portal.Email";

void finished(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<MailComposer::Completion> completion(static_cast<MailComposer::Completion*>(data));
  GError* error = nullptr;
  bool handedOver = xdp_portal_compose_email_finish(XDP_PORTAL(source), result, &error);
  GErrorPtr owned(error);
  // A cancel arrives as an error too, so its code tells it apart from a real failure.
  bool cancelled = owned && g_error_matches(owned.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  if (*completion)
    (*completion)(handedOver ? MailComposeResult::Sent
                  : cancelled ? MailComposeResult::Cancelled
                              : MailComposeResult::Failed);
}

}  // namespace

bool LinuxEmailPortal::available() const { return portal_->offers(kEmailInterface); }

void LinuxEmailPortal::compose(const Request& request, MailComposer::Completion completion) {
  TVL_ASSERT_MAIN_THREAD();
  // The parent handle is a temporary that lives until this call returns; the completion must last
  // longer, hence the heap.
  xdp_portal_compose_email(portal_->portal(), portal_->newParent().get(), request.addresses,
                           request.cc, request.bcc, request.subject, request.body,
                           request.attachments, XDP_EMAIL_FLAG_NONE, nullptr, &finished,
                           new MailComposer::Completion(std::move(completion)));
}

}  // namespace tvl
