/*
 * Builds a PDF file in one growing string and notes where each object starts. An object is written
 * between begin and end; stream compresses its data and passes it to flate_stream, which uses that
 * same pair. finish comes last, turns the noted offsets into the cross-reference table and moves
 * the string out.
 */
#include "objects.hpp"

#include <charconv>

#include "kavrin_model/result.hpp"
#include "kavrin_model/sha256.hpp"
#include "kavrin_zip/deflate.hpp"
#include "syntax.hpp"

namespace kavrin_pdf_out::objects {
namespace {

void decimal(std::string& out, std::uint64_t value, int width = 0) {
  char buffer[24];
  const auto length = static_cast<int>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
  // Pads on the left only; a value longer than `width` is written whole.
  if (length < width) out.append(static_cast<std::size_t>(width - length), '0');
  out.append(buffer, static_cast<std::size_t>(length));
}

}  // namespace

void reference(std::string& out, std::uint32_t number) {
  decimal(out, number);
  out.append(" 0 R");
}

// The header's second line holds bytes above 127, so that transfers treat the file as binary.
Body::Body() : out_("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n") {}

std::string& Body::begin(std::uint32_t number) {
  // Object n has its offset at index n - 1, and finish numbers the table by position, so a gap or
  // repeat would mislabel later objects.
  if (number != offsets_.size() + 1) kavrin_model::fatal("PDF objects written out of order");
  offsets_.push_back(out_.size());
  decimal(out_, number);
  out_.append(" 0 obj\n");
  return out_;
}

void Body::end() { out_.append("\nendobj\n"); }

std::string flate(std::string_view data) { return kavrin_zip::zlib_deflate(data, kFlateLevel); }

void Body::stream(std::uint32_t number, std::string_view dictionary, std::string_view data) {
  flate_stream(number, dictionary, flate(data));
}

void Body::flate_stream(std::uint32_t number, std::string_view dictionary, std::string_view compressed) {
  std::string& out = begin(number);
  out.append("<<");
  out.append(dictionary);
  out.append(" /Filter /FlateDecode /Length ");
  decimal(out, compressed.size());
  out.append(" >>\nstream\n");
  out.append(compressed);
  out.append("\nendstream");
  end();
}

std::string Body::finish(std::uint32_t root, std::uint32_t info) && {
  // The hash and the table position are both taken before anything is appended: equal bodies get
  // equal IDs, and startxref points at the word "xref".
  const auto id = kavrin_model::sha256(out_);
  const std::size_t xref = out_.size();
  out_.append("xref\n0 ");
  decimal(out_, offsets_.size() + 1);
  out_.append("\n0000000000 65535 f \n");
  for (std::size_t offset : offsets_) {
    decimal(out_, offset, 10);
    // Each entry must be exactly 20 bytes, which the space before the newline completes.
    out_.append(" 00000 n \n");
  }
  out_.append("trailer\n<< /Size ");
  decimal(out_, offsets_.size() + 1);
  out_.append(" /Root ");
  reference(out_, root);
  out_.append(" /Info ");
  reference(out_, info);
  out_.append(" /ID [");
  for (int copy = 0; copy < 2; ++copy) {
    out_.push_back('<');
    for (std::size_t i = 0; i < 16; ++i) syntax::hex(out_, id[i], 2);
    out_.push_back('>');
  }
  out_.append("] >>\nstartxref\n");
  decimal(out_, xref);
  out_.append("\n%%EOF\n");
  return std::move(out_);
}

}  // namespace kavrin_pdf_out::objects
