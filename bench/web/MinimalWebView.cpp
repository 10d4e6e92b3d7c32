// The least a WebKitGTK 6 program can do for the work the host's benchmarks measure: a window
// with one web view, the "app" scheme serving a folder, one script message handler, and the
// page's results printed as they come. The limits the host is compared with.
//
//   MinimalWebView WWW_DIR PAGE [pipelined N]
// Prints every message the page posts as a line; with "pipelined N" it also evaluates N
// scripts back to back once the page has loaded and prints "BENCH pipelined_per_s RATE".
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string gRoot;
int gPipelined = 0;
int gAnswered = 0;
gint64 gPipelineStart = 0;

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = gRoot + webkit_uri_scheme_request_get_path(request);
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
  GFileInfo* info = stream ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr) : nullptr;
  gint64 size = info ? g_file_info_get_size(info) : 0;
  GInputStream* body = stream ? G_INPUT_STREAM(stream) : g_memory_input_stream_new();
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, size);
  webkit_uri_scheme_response_set_status(response, stream ? 200 : 404, nullptr);
  const char* type = path.ends_with(".html") ? "text/html" : path.ends_with(".js") ? "text/javascript" : "application/octet-stream";
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(body);
  if (info) g_object_unref(info);
  g_object_unref(file);
}

void answered(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value) g_object_unref(value);
  if (++gAnswered == gPipelined) {
    double seconds = (g_get_monotonic_time() - gPipelineStart) / 1e6;
    std::printf("BENCH pipelined_per_s %.0f\n", gPipelined / seconds);
    std::fflush(stdout);
  }
}

void message(WebKitUserContentManager*, JSCValue* value, gpointer view) {
  char* text = jsc_value_to_string(value);
  std::printf("%s\n", text);
  std::fflush(stdout);
  // The page's last line ends the run.
  bool last = g_strrstr(text, "BENCH done") || g_strrstr(text, "SELF-TEST");
  g_free(text);
  if (last) g_application_quit(g_application_get_default());
  // The page's round trip: answer through a script, as a host's result script would.
  if (jsc_value_is_number(value)) {
    std::string script = "window.answer(" + std::to_string(int(jsc_value_to_int32(value))) + ")";
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void loadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED || gPipelined == 0 || gPipelineStart) return;
  gPipelineStart = g_get_monotonic_time();
  for (int i = 0; i < gPipelined; ++i) {
    std::string script = "window.tick(" + std::to_string(i) + ")";
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, answered, nullptr);
  }
}

void activate(GtkApplication* app, gpointer data) {
  auto* page = static_cast<const char*>(data);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "tavolin", nullptr);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::tavolin", G_CALLBACK(message), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(loadChanged), nullptr);
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(view));
  std::string url = std::string("app://localhost/") + page;
  webkit_web_view_load_uri(view, url.c_str());
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: MinimalWebView WWW_DIR PAGE [pipelined N]\n");
    return 64;
  }
  gRoot = argv[1];
  if (argc == 5 && std::string(argv[3]) == "pipelined") gPipelined = std::atoi(argv[4]);
  GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), argv[2]);
  char* args[] = {argv[0], nullptr};
  return g_application_run(G_APPLICATION(app), 1, args);
}
