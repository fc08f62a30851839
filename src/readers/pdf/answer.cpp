/*
 * Turns the bytes of a PDF into a framed answer, or into a framed error that names the reason.
 * answer_pieces checks the size, sets the budget and makes the MuPDF context; read then opens the
 * document, counts its pages and has read_pages play each one into a shared Recorder, whose finish
 * gives the pieces. MuPDF's errors are caught in the small helpers around its calls and become
 * null, a negative count or false. The budget's exhausted flag is what later tells "too_large"
 * from "damaged".
 */
#include "kavrin_readers/pdf.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "device.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin_readers::pdf {
namespace {

constexpr std::uint64_t kMuPdfBudget = 2ull << 30;
constexpr std::int64_t kPictureBudget = 256ll << 20;

enum class Outcome { Ok, Encrypted, Damaged, TooLarge };

const char* kReader = "mupdf " FZ_VERSION;

pdf_document* open_document(fz_context* ctx, std::string_view bytes) {
  pdf_document* doc = nullptr;
  fz_stream* stream = nullptr;
  // fz_try is built on setjmp, so a local changed inside it has an uncertain value after an error
  // unless fz_var marks it.
  fz_var(doc);
  fz_var(stream);
  fz_try(ctx) {
    // The stream reads the caller's bytes in place, so they must stay valid until the document is
    // dropped.
    stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size());
    doc = pdf_open_document_with_stream(ctx, stream);
  }
  // The document holds its own reference to the stream, so this one is given up on success as well
  // as on failure.
  fz_always(ctx) fz_drop_stream(ctx, stream);
  fz_catch(ctx) doc = nullptr;
  return doc;
}

// -1 when the document needs a password that the empty one does not give, -2 on failure, else
// the page count.
int page_count(fz_context* ctx, pdf_document* doc) {
  int count = -2;
  fz_var(count);
  fz_try(ctx) {
    if (pdf_needs_password(ctx, doc) && !pdf_authenticate_password(ctx, doc, "")) {
      count = -1;
    } else {
      count = pdf_count_pages(ctx, doc);
    }
  }
  fz_catch(ctx) count = -2;
  return count;
}

struct Frame {
  fz_rect box;
  fz_matrix ctm;  // page space to the displayed page (MuPDF's own orientation)
};

pdf_page* load_page(fz_context* ctx, pdf_document* doc, int number, Frame& frame) {
  pdf_page* page = nullptr;
  fz_var(page);
  fz_try(ctx) {
    page = pdf_load_page(ctx, doc, number);
    pdf_page_transform(ctx, page, &frame.box, &frame.ctm);
  }
  fz_catch(ctx) {
    // pdf_page_transform can fail after the page is loaded, and the page then has to be released
    // here. `frame` is to be used only when a page is returned.
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    page = nullptr;
  }
  return page;
}

// Runs the page's own content (no annotations) onto the device, in PDF user space.
bool run_page(fz_context* ctx, pdf_page* page, const Frame& frame, Content& content) {
  fz_device* device = new_recording_device(ctx, content);
  if (!device) return false;
  bool ran = true;
  fz_var(ran);
  fz_try(ctx) {
    // MuPDF applies the page's own matrix itself; passing its inverse cancels that, so the device
    // receives untransformed coordinates.
    pdf_run_page_contents(ctx, page, device, fz_invert_matrix(frame.ctm), &content.cookie);
    // Closing can raise an error too, so it stays inside the try, while the drop runs on both ways
    // out.
    fz_close_device(ctx, device);
  }
  fz_always(ctx) fz_drop_device(ctx, device);
  fz_catch(ctx) ran = false;
  return ran;
}

// MuPDF snaps /Rotate to quarter turns and builds the page matrix from it and /UserUnit: scale
// (u, −u) after a turn by −rotate. The first column tells both.
void turn_and_unit(fz_matrix m, int& rotate, float& unit) {
  // For a page with /Rotate 90 and /UserUnit 2 the first column is (0, 2): a is not positive, b
  // is, so the turn is 90 and the unit is the larger size, 2.
  if (m.a > 0) rotate = 0;
  else if (m.b > 0) rotate = 90;
  else if (m.a < 0) rotate = 180;
  else rotate = 270;
  unit = std::max(std::fabs(m.a), std::fabs(m.b));
}

Outcome read_pages(fz_context* ctx, pdf_document* doc, int pages, Recorder& recorder,
                   Budget& budget) {
  const bool repaired = pdf_was_repaired(ctx, doc) != 0;
  for (int number = 0; number < pages; ++number) {
    Frame frame{};
    pdf_page* page = load_page(ctx, doc, number, frame);
    if (!page) return Outcome::Damaged;
    int rotate = 0;
    float unit = 1;
    turn_and_unit(frame.ctm, rotate, unit);
    const float box[4] = {frame.box.x0, frame.box.y0, frame.box.x1, frame.box.y1};
    bool ran = false;
    bool fits = recorder.begin_page(box, rotate, unit);
    if (fits) {
      // Noted once, on the first page, though the repair concerns the whole document.
      if (number == 0 && repaired) recorder.skip("repaired");
      Content content{recorder, budget};
      ran = run_page(ctx, page, frame, content) && !content.failed;
      recorder.end_page();
    }
    // Released before the outcome is judged, so that no return below can leak the page.
    fz_drop_page(ctx, reinterpret_cast<fz_page*>(page));
    // Asked before `ran`: a run that broke off because the recorder was full is too large, not
    // damaged.
    if (!fits || recorder.full()) return Outcome::TooLarge;
    if (!ran) return budget.exhausted ? Outcome::TooLarge : Outcome::Damaged;
  }
  return Outcome::Ok;
}

using Pieces = std::vector<std::string>;

// Each return gives at least one piece, which answer() relies on when it takes the front one.
Pieces read(fz_context* ctx, std::string_view bytes, std::uint64_t limit, Budget& budget) {
  pdf_document* doc = open_document(ctx, bytes);
  if (!doc) return {error_answer(budget.exhausted ? "too_large" : "damaged")};
  const int pages = page_count(ctx, doc);
  Outcome outcome = Outcome::Ok;
  Recorder recorder(limit);
  // -1 has to be tested before the general case below, which would otherwise report an encrypted
  // file as damaged. A count of 0 does land there.
  if (pages == -1) {
    outcome = Outcome::Encrypted;
  } else if (pages <= 0) {
    outcome = budget.exhausted ? Outcome::TooLarge : Outcome::Damaged;
  } else if (static_cast<std::size_t>(pages) > kPageLimit) {
    outcome = Outcome::TooLarge;
  } else {
    outcome = read_pages(ctx, doc, pages, recorder, budget);
  }
  fz_drop_document(ctx, reinterpret_cast<fz_document*>(doc));
  switch (outcome) {
    case Outcome::Encrypted: return {error_answer("encrypted")};
    case Outcome::Damaged: return {error_answer("damaged")};
    case Outcome::TooLarge: return {error_answer("too_large")};
    case Outcome::Ok: break;
  }
  Pieces framed = recorder.finish(kReader);
  std::uint64_t size = 0;
  for (const std::string& piece : framed) size += piece.size();
  // The total is checked again once the pieces are framed; an empty result from finish also counts
  // as too large.
  if (framed.empty() || size > limit) return {error_answer("too_large")};
  return framed;
}

}  // namespace

std::uint64_t answer_limit(std::uint64_t input_size) {
  constexpr std::uint64_t kMargin = 256ull << 20;
  // Tests before multiplying, so the limit stops at the largest value instead of wrapping round.
  // An input of 1 MiB gives 64 + 256 = 320 MiB.
  if (input_size > (UINT64_MAX - kMargin) / 64) return UINT64_MAX;
  return 64 * input_size + kMargin;
}

std::string error_answer(std::string_view error) {
  std::string json = "{\"format\":\"kavrin.pdf/1\",\"reader\":";
  kavrin_model::json::write_string(json, kReader);
  json += ",\"status\":\"error\",\"error\":";
  kavrin_model::json::write_string(json, error);
  json += '}';
  std::string out;
  // The length of the JSON goes in front as four bytes, lowest first: 300 bytes give 2c 01 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((json.size() >> (8 * i)) & 0xff);
  return out + json;
}

std::string answer(std::string_view pdf) { return answer(pdf, answer_limit(pdf.size())); }

std::string answer(std::string_view pdf, std::uint64_t limit) {
  Pieces pieces = answer_pieces(pdf, limit);
  std::size_t size = 0;
  for (const std::string& piece : pieces) size += piece.size();
  // The first piece is moved and the rest are appended, so the loop starts at 1; `size` is summed
  // before the move empties that piece.
  std::string out = std::move(pieces.front());
  out.reserve(size);
  for (std::size_t i = 1; i < pieces.size(); ++i) out += pieces[i];
  return out;
}

Pieces answer_pieces(std::string_view pdf, std::uint64_t limit) {
  if (pdf.empty()) return {error_answer("empty")};
  if (pdf.size() > kInputLimit) return {error_answer("too_large")};
  // Declared before the context and still alive when it is dropped; read gets the same object, so
  // it sees what was used up.
  Budget budget;
  budget.limit = kMuPdfBudget;
  budget.picture_limit = kPictureBudget;
  fz_context* ctx = new_context(budget);
  if (!ctx) return {error_answer("too_large")};
  Pieces out;
  try {
    out = read(ctx, pdf, limit, budget);
  } catch (const std::bad_alloc&) {
    out = {error_answer("too_large")};
  }
  fz_drop_context(ctx);
  return out;
}

}  // namespace kavrin_readers::pdf
