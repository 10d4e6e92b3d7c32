// The least a WebKitGTK 6 program can do to answer the page the way the host does: one web view,
// the "app" scheme serving a folder, and the host's wire protocol with nothing in between. The
// page posts each command as the JSON text of [callbackId, service, action, arguments]; answers
// are the five-value result script, with object and list messages as JSON.parse('...') of their
// text; a batch of results goes as one [r1,r2,...] script, whose values are the commands the
// callbacks queued. The page and its tavolin.js are the ones the host runs, so the benchmarks'
// ratios measure what the host adds.
//
//   BareHost WWW_DIR PAGE
// Services: Console.logLevel (printed; a "SELF-TEST" or "BENCH done" line ends the run),
// Bench.echo, Bench.drain (runs the page's queued commands), Bench.memory ("mark" / "peak"),
// SQLitePlugin.open and SQLitePlugin.backgroundExecuteSqlBatch on WWW_DIR's databases.
#include <gtk/gtk.h>
#include <sqlite3.h>
#include <webkit/webkit.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ProcessMemory.h"

namespace {

using json = nlohmann::json;

std::string gRoot;
WebKitWebView* gView = nullptr;
// Open connections by the name the page gave to open; a batch must name one of these in its
// dbname. They stay open until the process ends.
std::map<std::string, sqlite3*> gDatabases;

// Serving.

void serve(WebKitURISchemeRequest* request, gpointer) {
  // The request path starts with a slash, so a root of "www" and a request for "/index.html" give
  // "www/index.html".
  std::string path = gRoot + webkit_uri_scheme_request_get_path(request);
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInputStream* stream = g_file_read(file, nullptr, nullptr);
  GFileInfo* info = stream ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr) : nullptr;
  gint64 size = info ? g_file_info_get_size(info) : 0;
  // A file that cannot be opened still needs a body, so an empty stream of size 0 goes out with
  // status 404.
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

// JSON text and result scripts.

void appendJSONString(std::string& out, const unsigned char* s, std::size_t n) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = s[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  out += '"';
}

// A single-quoted ASCII literal: quotes and backslashes escaped, the rest beyond ASCII as \u.
void appendLiteral(std::string& out, const std::string& text) {
  static const char hex[] = "0123456789abcdef";
  auto unit = [&](unsigned u) {
    char e[6] = {'\\', 'u', hex[u >> 12], hex[(u >> 8) & 15], hex[(u >> 4) & 15], hex[u & 15]};
    out.append(e, 6);
  };
  out += '\'';
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x80) {
      // Control characters are copied as they stand. That works because the text is JSON, where
      // they are already escaped; a raw newline would break the quoted literal.
      out += char(c);
    } else {
      int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
      unsigned point = c & (0x3F >> more);
      for (int k = 0; k < more; ++k) point = (point << 6) | (text[++i] & 0x3F);
      if (point >= 0x10000) {
        point -= 0x10000;
        unit(0xD800 + (point >> 10));
        unit(0xDC00 + (point & 0x3FF));
      } else {
        unit(point);
      }
    }
  }
  out += '\'';
}

// message must be JSON text. Numbers, null and quoted strings are valid JavaScript as they are and
// go in directly; only lists and objects take the JSON.parse path.
std::string resultScript(const std::string& callbackId, int status, const std::string& message) {
  std::string script = "tavolin.require('tavolin/exec').nativeCallback('" + callbackId + "'," +
                       std::to_string(status) + ",";
  if (!message.empty() && (message[0] == '[' || message[0] == '{')) {
    script.reserve(script.size() + message.size() + message.size() / 16 + 32);
    script += "JSON.parse(";
    appendLiteral(script, message);
    script += ')';
  } else {
    script += message;
  }
  return script + ",0, 0)";
}

// Declared early because the calls form a loop: run dispatches, evaluate sends the answers, and
// evaluated passes newly queued commands back to run. It ends when a script returns no commands.
void run(const std::string& batch);

void evaluated(GObject* view, GAsyncResult* result, gpointer) {
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (!value) return;
  // Commands the callbacks queued come back as the script's value: a text, or a list of them.
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    if (*text) run(text);
    g_free(text);
  } else if (jsc_value_is_array(value)) {
    // evaluateAnswers sent several scripts as one list, so each item is the batch text from one
    // callback; empty ones queued nothing.
    char* text = jsc_value_to_json(value, 0);
    for (const auto& item : json::parse(text, nullptr, false))
      if (item.is_string() && !item.get_ref<const std::string&>().empty()) run(item.get<std::string>());
    g_free(text);
  }
  g_object_unref(value);
}

void evaluate(const std::string& script) {
  webkit_web_view_evaluate_javascript(gView, script.data(), gssize(script.size()), nullptr, nullptr,
                                      nullptr, evaluated, nullptr);
}

// Services.

void appendRows(std::string& out, sqlite3_stmt* statement) {
  // Key texts are escaped once per statement, not once per row. A statement that returns no rows
  // has no columns, so the list stays empty.
  int columns = sqlite3_column_count(statement);
  std::vector<std::string> keys;
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    std::string key;
    appendJSONString(key, reinterpret_cast<const unsigned char*>(name), strlen(name));
    keys.push_back(key + ":");
  }
  // The rows list and the object around it are left open here; executeBatch adds rowsAffected and
  // closes both.
  out += "{\"rows\":[";
  bool firstRow = true;
  // Stepping is also what executes a statement without rows: an INSERT does its work in the first
  // call, which returns SQLITE_DONE and ends the loop.
  while (sqlite3_step(statement) == SQLITE_ROW) {
    out += firstRow ? "{" : ",{";
    firstRow = false;
    for (int i = 0; i < columns; ++i) {
      if (i) out += ',';
      out += keys[i];
      // Room for the longest cases: 20 characters for a 64-bit integer and 24 for a double in its
      // shortest round-trip form.
      char number[32];
      switch (sqlite3_column_type(statement, i)) {
        case SQLITE_INTEGER:
          out.append(number, std::to_chars(number, number + 32, sqlite3_column_int64(statement, i)).ptr);
          break;
        case SQLITE_FLOAT:
          out.append(number, std::to_chars(number, number + 32, sqlite3_column_double(statement, i)).ptr);
          break;
        case SQLITE_NULL:
          out += "null";
          break;
        default:
          appendJSONString(out, sqlite3_column_text(statement, i), sqlite3_column_bytes(statement, i));
      }
    }
    out += '}';
  }
}

std::string executeBatch(sqlite3* db, const json& executes) {
  std::string out = "[";
  for (const auto& execute : executes) {
    if (out.size() > 1) out += ',';
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, execute["sql"].get_ref<const std::string&>().c_str(), -1, &statement, nullptr);
    int index = 1;
    for (const auto& param : execute.value("params", json::array())) {
      // Integers are tested first since is_number() holds for them too, and would bind 5 as 5.0.
      if (param.is_number_integer()) sqlite3_bind_int64(statement, index, param.get<std::int64_t>());
      else if (param.is_number()) sqlite3_bind_double(statement, index, param.get<double>());
      else if (param.is_string()) {
        const auto& text = param.get_ref<const std::string&>();
        // The parameters are a temporary that lives only for this loop, and the statement is
        // stepped after it, so SQLite must take its own copy of the text.
        sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(statement, index);
      }
      ++index;
    }
    // The running total is compared before and after because sqlite3_changes keeps its old count
    // through a SELECT. One inserted row gives 1, a SELECT 0.
    sqlite3_int64 before = sqlite3_total_changes64(db);
    out += "{\"result\":";
    appendRows(out, statement);
    sqlite3_finalize(statement);
    sqlite3_int64 changes = sqlite3_total_changes64(db) - before;
    out += "],\"rowsAffected\":" + std::to_string(changes);
    // The last rowid outlives the statement that set it, so it is left out when nothing changed.
    if (changes > 0) out += ",\"insertId\":" + std::to_string(sqlite3_last_insert_rowid(db));
    out += "},\"type\":\"success\"}";
  }
  return out + "]";
}

// Runs a command; its answer is appended to `answers` (one script each).
void dispatch(const json& command, std::vector<std::string>& answers) {
  // Text that failed to parse arrives as a discarded value, which is not a list, and stops here
  // with other malformed commands.
  if (!command.is_array() || command.size() < 4 || !command[3].is_array()) return;
  std::string callbackId = command[0].is_string() ? command[0].get<std::string>() : "";
  const std::string service = command[1].get<std::string>();
  const std::string action = command[2].get<std::string>();
  const json& args = command[3];
  // A command without a callback id runs but gets no answer. The 1 is the status every answer
  // carries here.
  auto answer = [&](const std::string& message) {
    if (!callbackId.empty()) answers.push_back(resultScript(callbackId, 1, message));
  };
  if (service == "Console") {
    std::string line = args.size() > 1 && args[1].is_string() ? args[1].get<std::string>() : "";
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (line.find("SELF-TEST") != std::string::npos || line.find("BENCH done") != std::string::npos)
      g_application_quit(g_application_get_default());
  } else if (service == "Bench" && action == "echo") {
    answer(args.empty() ? "null" : args[0].dump());
  } else if (service == "Bench" && action == "drain") {
    // No direct answer: the script's value is the page's queue, which evaluated hands to run.
    webkit_web_view_evaluate_javascript(gView, "tavolin.require('tavolin/exec').nativeFetchMessages()", -1,
                                        nullptr, nullptr, nullptr, evaluated, nullptr);
  } else if (service == "Bench" && action == "memory") {
    bool mark = !args.empty() && args[0] == "mark";
    answer((mark ? bench::markMemory() : bench::peakMemory()).dump());
  } else if (service == "SQLitePlugin" && action == "open") {
    std::string name = args[0]["name"].get<std::string>();
    sqlite3* db = nullptr;
    sqlite3_open_v2((gRoot + "/" + name).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    gDatabases[name] = db;
    answer("\"DB opened\"");
  } else if (service == "SQLitePlugin" && action == "backgroundExecuteSqlBatch") {
    const json& options = args[0];
    answer(executeBatch(gDatabases[options["dbargs"]["dbname"].get<std::string>()], options["executes"]));
  }
}

void evaluateAnswers(std::vector<std::string>& answers) {
  if (answers.empty()) return;
  if (answers.size() == 1) return evaluate(answers.front());
  std::string script = "[";
  for (const auto& answer : answers) script += answer + ",";
  // Overwrites the last comma: "[a,b," becomes "[a,b]".
  script.back() = ']';
  evaluate(script);
}

// The batch is a list of commands, and their answers leave together in one script after the last
// has run.
void run(const std::string& batch) {
  std::vector<std::string> answers;
  for (const auto& command : json::parse(batch, nullptr, false)) dispatch(command, answers);
  evaluateAnswers(answers);
}

void message(WebKitUserContentManager*, JSCValue* value, gpointer) {
  char* text = jsc_value_to_string(value);
  std::vector<std::string> answers;
  dispatch(json::parse(text, nullptr, false), answers);
  g_free(text);
  evaluateAnswers(answers);
}

// The scheme, the message handler and its signal are all in place before the page loads, so its
// first requests and posts are handled. data is argv[2], which outlives the application.
void activate(GtkApplication* app, gpointer data) {
  auto* page = static_cast<const char*>(data);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "app", serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "app");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "app");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "tavolin", nullptr);
  gView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_signal_connect(content, "script-message-received::tavolin", G_CALLBACK(message), nullptr);
  GtkWidget* window = gtk_application_window_new(app);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(gView));
  std::string url = std::string("app://localhost/") + page;
  webkit_web_view_load_uri(gView, url.c_str());
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: BareHost WWW_DIR PAGE\n");
    return 64;
  }
  gRoot = argv[1];
  GtkApplication* app = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(app, "activate", G_CALLBACK(activate), argv[2]);
  // Only the program name goes on: GApplication would take WWW_DIR and PAGE as files to open,
  // which it refuses without a flag for it.
  char* args[] = {argv[0], nullptr};
  return g_application_run(G_APPLICATION(app), 1, args);
}
