/*
 * Serves the page's embedded files and builds the complete responses, which the command channel
 * uses as well. For each request serve starts a task, expand_job fills the task's Job on a worker
 * thread, and served sends the result back on the main thread. The Job is used by one thread at a
 * time and needs no lock. The file set and the configuration are read from several workers at
 * once, so they must stay unchanged while requests run.
 */
#include "page_scheme.hpp"

#include <libsoup/soup.h>

#include "kavrin_desktop/serving.hpp"

namespace kavrin_desktop {
namespace {

// Owned by the task and deleted with it; the status starts at 200 and changes only on failure.
struct Job {
  const AppContext* context;
  std::string address;
  guint status = 200;
  std::string type;
  std::string body;
  std::string policy;  // for HTML
};

// Worker thread: finds and expands the file.
void expand_job(GTask* task, gpointer, gpointer data, GCancellable*) {
  Job& job = *static_cast<Job*>(data);
  const EmbeddedFileSet& files = job.context->files;
  const StoredFile* file = resolve(files, request_path(job.address));
  std::optional<std::string> bytes = file ? expand(file->data, file->size) : std::nullopt;
  // No file under the address gives 404; a file that is there but does not expand gives 500.
  if (!bytes) {
    job.status = file ? 500 : 404;
    job.type = "text/plain";
  } else {
    job.body = std::move(*bytes);
    // The body is moved into the job first because the type is judged from the expanded bytes as
    // well as the path.
    job.type = content_type(file->path, job.body);
    if (job.type == "text/html")
      job.policy = content_security_policy(job.context->config, files.script_hashes_for(file->path));
  }
  // TRUE even for 404 and 500: failures travel in job.status, so served need not look at the
  // task's result.
  g_task_return_boolean(task, TRUE);
}

void served(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<WebKitURISchemeRequest*>(data);
  Job& job = *static_cast<Job*>(g_task_get_task_data(G_TASK(result)));
  std::vector<std::pair<std::string, std::string>> headers;
  if (!job.policy.empty()) headers.emplace_back("Content-Security-Policy", job.policy);
  finish_request(request, job.status, job.type, std::move(job.body), headers);
  // Releases the reference that serve took for the callback.
  g_object_unref(request);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const Shell& shell = *static_cast<Shell*>(data);
  auto* job = new Job{shell.context, webkit_uri_scheme_request_get_uri(request), 200, {}, {}, {}};
  // The extra reference keeps the request alive after this handler returns, until served has
  // finished it.
  GTask* task = g_task_new(nullptr, nullptr, served, g_object_ref(request));
  g_task_set_task_data(task, job, [](gpointer j) { delete static_cast<Job*>(j); });
  g_task_run_in_thread(task, expand_job);
  // The running task holds its own reference until served has been called, so this one can go.
  g_object_unref(task);
}

}  // namespace

void finish_request(WebKitURISchemeRequest* request, guint status, std::string_view type,
                    std::string body, const std::vector<std::pair<std::string, std::string>>& headers) {
  // The string moves to the heap so that the bytes can point into it without another copy; it is
  // deleted when the last user of the bytes lets go.
  auto* owned = new std::string(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer s) { delete static_cast<std::string*>(s); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  g_bytes_unref(bytes);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  // A string_view need not end in a zero byte, which the C calls below require.
  const std::string content_type(type);
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(fields, "Content-Type", content_type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(fields, name.c_str(), value.c_str());
  // The response takes ownership of fields, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(response, fields);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void register_page_scheme(WebKitWebContext* web, Shell& shell) {
  const std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(web, scheme.c_str(), serve, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kavrin_desktop
