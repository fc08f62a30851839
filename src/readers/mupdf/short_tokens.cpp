// MuPDF's content lexer reads byte by byte through a call that opens an error frame each time;
// on a large drawing that reading was about half of the run. The link sends MuPDF's calls of
// pdf_lex here first (--wrap=pdf_lex): the tokens drawings are made of (numbers, names and
// operators) are read straight from the bytes the stream already holds, when the whole token and
// the byte that ends it are there; anything else (strings, comments, '#' escapes, signs other
// than one '-', long tokens, a token at the end of what is held) is left to MuPDF's own lexer
// from where it starts. What is read gives exactly what MuPDF's lexer gives: the token, the
// number, the text in the lexer's buffer with its length, and the stream left at the byte after
// the token.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" pdf_token __real_pdf_lex(fz_context* ctx, fz_stream* f, pdf_lexbuf* buf);
extern "C" pdf_token __wrap_pdf_lex(fz_context* ctx, fz_stream* f, pdf_lexbuf* buf);
extern "C" float __wrap_fz_atof(const char* s);

namespace {

enum Kind : unsigned char { kRegular, kWhite, kDelimiter };

constexpr std::array<Kind, 256> kKinds = [] {
  std::array<Kind, 256> kinds{};
  for (int c : {0, 9, 10, 12, 13, 32}) kinds[static_cast<std::size_t>(c)] = kWhite;
  for (char c : std::string_view("()<>[]{}/%")) kinds[static_cast<unsigned char>(c)] = kDelimiter;
  return kinds;
}();

// Longest token taken here: well inside the lexer's smallest buffer and its name limit.
constexpr std::ptrdiff_t kLongest = 64;

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

pdf_token keyword(const char* key) {
  const auto is = [key](const char* word) { return std::strcmp(key, word) == 0; };
  switch (*key) {
    case 'R': if (is("R")) return PDF_TOK_R; break;
    case 't':
      if (is("true")) return PDF_TOK_TRUE;
      if (is("trailer")) return PDF_TOK_TRAILER;
      break;
    case 'f': if (is("false")) return PDF_TOK_FALSE; break;
    case 'n': if (is("null")) return PDF_TOK_NULL; break;
    case 'o': if (is("obj")) return PDF_TOK_OBJ; break;
    case 'e':
      if (is("endobj")) return PDF_TOK_ENDOBJ;
      if (is("endstream")) return PDF_TOK_ENDSTREAM;
      break;
    case 's':
      if (is("stream")) return PDF_TOK_STREAM;
      if (is("startxref")) return PDF_TOK_STARTXREF;
      break;
    case 'x': if (is("xref")) return PDF_TOK_XREF; break;
    default: break;
  }
  for (; *key; ++key) {
    if (*key < ' ' || *key > '~') return PDF_TOK_ERROR;
  }
  return PDF_TOK_KEYWORD;
}

// The end of a run of regular bytes other than '#' from `p`, or null when the run reaches the
// end of the held bytes, meets a '#' or is too long.
const unsigned char* word_end(const unsigned char* p, const unsigned char* end) {
  const unsigned char* q = p;
  while (q != end && kKinds[*q] == kRegular && *q != '#') ++q;
  if (q == end || *q == '#' || q - p > kLongest) return nullptr;
  return q;
}

void take_text(pdf_lexbuf* buf, const unsigned char* p, const unsigned char* q) {
  const auto n = static_cast<std::size_t>(q - p);
  std::memcpy(buf->scratch, p, n);
  buf->scratch[n] = '\0';
}

}  // namespace

extern "C" pdf_token __wrap_pdf_lex(fz_context* ctx, fz_stream* f, pdf_lexbuf* buf) {
  const unsigned char* p = f->rp;
  const unsigned char* const end = f->wp;
  while (p != end && kKinds[*p] == kWhite) ++p;
  f->rp = const_cast<unsigned char*>(p);
  if (p == end) return __real_pdf_lex(ctx, f, buf);
  const unsigned char c = *p;

  if (digit(c) || c == '-' || c == '.') {
    const unsigned char* q = p + (c == '-');
    int whole = 0, places = -1;  // digits before the point; after it, -1 without a point
    for (; q != end; ++q) {
      if (digit(*q)) {
        if (places < 0) ++whole;
        else ++places;
      } else if (*q == '.' && places < 0) {
        places = 0;
      } else {
        break;
      }
    }
    if (q == end || kKinds[*q] == kRegular || whole + (places > 0 ? places : 0) == 0 ||
        whole > 8 || q - p > kLongest) {
      return __real_pdf_lex(ctx, f, buf);
    }
    take_text(buf, p, q);
    f->rp = const_cast<unsigned char*>(q);
    if (places >= 0) {
      buf->f = __wrap_fz_atof(buf->scratch);
      return PDF_TOK_REAL;
    }
    std::int64_t n = 0;
    for (const unsigned char* d = p + (c == '-'); d != q; ++d) n = n * 10 + (*d - '0');
    buf->i = c == '-' ? -n : n;
    return PDF_TOK_INT;
  }

  if (c == '/' || kKinds[c] == kRegular) {
    const unsigned char* from = p + (c == '/');
    if (c == '+' || c == '#') return __real_pdf_lex(ctx, f, buf);
    const unsigned char* q = word_end(from, end);
    if (!q) return __real_pdf_lex(ctx, f, buf);
    take_text(buf, from, q);
    buf->len = static_cast<std::size_t>(q - from);
    f->rp = const_cast<unsigned char*>(q);
    return c == '/' ? PDF_TOK_NAME : keyword(buf->scratch);
  }
  return __real_pdf_lex(ctx, f, buf);
}
