// Fixtures that only MuPDF's own writer makes: encrypted documents and pages turned by /Rotate.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstring>
#include <stdexcept>

#include "pdf_writer.hpp"

namespace kavrin_readers::testing {
namespace {

// The pointers are borrowed, so the caller's strings must outlive the call. Encryption is chosen
// by `user` being non-null, so an empty password still encrypts.
struct Saving {
  const char* user = nullptr;  // with the owner password: encrypt with AES-256
  const char* owner = nullptr;
  int rotate = 0;              // given to every page as its /Rotate
};

// Saves the document as `how` says into `out`; false on failure.
bool save(fz_context* ctx, std::string_view pdf, const Saving& how, fz_buffer* out) {
  pdf_document* doc = nullptr;
  fz_stream* in = nullptr;
  fz_output* output = nullptr;
  bool saved = true;
  // MuPDF's errors jump back to fz_try with longjmp. fz_var keeps the values assigned inside the
  // block valid in fz_always and fz_catch, so what was opened is dropped.
  fz_var(doc);
  fz_var(in);
  fz_var(output);
  fz_var(saved);
  fz_try(ctx) {
    in = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(pdf.data()), pdf.size());
    doc = pdf_open_document_with_stream(ctx, in);
    pdf_write_options options = pdf_default_write_options;
    if (how.user) {
      options.do_encrypt = PDF_ENCRYPT_AES_256;
      options.permissions = -1;
      // Copies at most size - 1 bytes, leaving the last byte of each array as the terminator;
      // longer passwords are cut.
      std::strncpy(options.upwd_utf8, how.user, sizeof options.upwd_utf8 - 1);
      std::strncpy(options.opwd_utf8, how.owner, sizeof options.opwd_utf8 - 1);
    }
    if (how.rotate != 0) {
      const int pages = pdf_count_pages(ctx, doc);
      for (int i = 0; i < pages; ++i)
        pdf_dict_put_int(ctx, pdf_lookup_page_obj(ctx, doc, i), PDF_NAME(Rotate), how.rotate);
    }
    output = fz_new_output_with_buffer(ctx, out);
    pdf_write_document(ctx, doc, output, &options);
    // Closing writes out what is still pending and can fail, so it stands inside the try; dropping
    // alone does not complete the output.
    fz_close_output(ctx, output);
  }
  fz_always(ctx) {
    fz_drop_output(ctx, output);
    fz_drop_stream(ctx, in);
    fz_drop_document(ctx, reinterpret_cast<fz_document*>(doc));
  }
  fz_catch(ctx) saved = false;
  return saved;
}

std::string saved(std::string_view pdf, const Saving& how) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) throw std::runtime_error("no MuPDF context");
  fz_buffer* buffer = nullptr;
  fz_var(buffer);
  fz_try(ctx) buffer = fz_new_buffer(ctx, 1024);
  fz_catch(ctx) buffer = nullptr;
  const bool ok = buffer && save(ctx, pdf, how, buffer);
  unsigned char* data = nullptr;
  const std::size_t size = buffer ? fz_buffer_storage(ctx, buffer, &data) : 0;
  // Copies the bytes while the buffer still owns them; the throw waits until buffer and context
  // are dropped.
  std::string result(reinterpret_cast<const char*>(data), size);
  fz_drop_buffer(ctx, buffer);
  fz_drop_context(ctx);
  if (!ok) throw std::runtime_error("MuPDF could not save the document");
  return result;
}

}  // namespace

// The copies give the C strings a terminator, which a string_view does not promise, and live until
// `saved` returns.
std::string encrypted(std::string_view pdf, std::string_view user, std::string_view owner) {
  const std::string u(user), o(owner);
  return saved(pdf, {.user = u.c_str(), .owner = o.c_str()});
}

std::string saved_by_mupdf(std::string_view pdf, int rotate) {
  return saved(pdf, {.rotate = rotate});
}

}  // namespace kavrin_readers::testing
