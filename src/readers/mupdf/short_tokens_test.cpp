// The short way through content tokens gives what MuPDF's own lexer gives, token by token: the
// token, the lexer buffer's whole state and the stream position, also where the held bytes end
// inside a token.
#include <gtest/gtest.h>

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The linker option --wrap=pdf_lex ties this name to MuPDF's own lexer, while a plain call of
// pdf_lex in this file goes to the short way. That is how one program can run both on the same
// text.
extern "C" pdf_token __real_pdf_lex(fz_context* ctx, fz_stream* f, pdf_lexbuf* buf);

namespace {

// Bytes handed out in pieces of 1 to `most` bytes, the same for both lexers with the same seed.
struct Pieces {
  const std::string* bytes;
  std::size_t at = 0;
  std::mt19937 random;
  // Has to lie between 1 and 64: next_piece divides by it, and a larger value could copy past the
  // end of `piece`.
  std::size_t most;
  unsigned char piece[64];
};

// Follows MuPDF's rule for a stream's refill: set rp and wp around the new bytes, move pos on to
// the place of wp, and return the first byte with rp already past it. fz_tell works out the
// position as pos less the bytes still unread, so pos has to grow by the whole piece. One random
// number is drawn for each refill that has bytes, which keeps the cuts equal in both runs.
int next_piece(fz_context*, fz_stream* stm, std::size_t) {
  auto& s = *static_cast<Pieces*>(stm->state);
  if (s.at == s.bytes->size()) return EOF;
  const std::size_t n = std::min(s.bytes->size() - s.at, 1 + s.random() % s.most);
  std::memcpy(s.piece, s.bytes->data() + s.at, n);
  s.at += n;
  stm->rp = s.piece;
  stm->wp = s.piece + n;
  stm->pos += static_cast<std::int64_t>(n);
  return *stm->rp++;
}

struct Lexed {
  std::vector<std::string> tokens;  // each token with the lexer buffer's state after it
  bool threw = false;
};

// Puts the whole visible result of one call into a string, so that a single comparison covers it.
// The float goes in by its bits, because std::to_string keeps six decimals and would show
// 0.0000001 as zero. The hash covers the full scratch buffer, also the bytes after the terminator;
// the first 80 are there to make a failure readable.
std::string state(int token, const pdf_lexbuf& buf, fz_context* ctx, fz_stream* stm) {
  std::string s = std::to_string(token) + " len " + std::to_string(buf.len) + " i " +
                  std::to_string(buf.i) + " at " + std::to_string(fz_tell(ctx, stm)) + " f ";
  unsigned bits = 0;
  std::memcpy(&bits, &buf.f, sizeof bits);
  const std::string scratch(buf.scratch, buf.size);
  s += std::to_string(bits) + " [" + scratch.substr(0, 80) + "] " +
       std::to_string(std::hash<std::string>{}(scratch));
  return s;
}

Lexed lex(fz_context* ctx, const std::string& bytes, std::size_t most, unsigned seed, bool real) {
  Pieces pieces{&bytes, 0, std::mt19937(seed), most, {}};
  fz_stream* stm = fz_new_stream(ctx, &pieces, next_piece, nullptr);
  pdf_lexbuf buf;
  // The hash in state() reads scratch bytes that no token has written yet, so they need the same
  // known value in both runs.
  std::memset(&buf, 0, sizeof buf);
  pdf_lexbuf_init(ctx, &buf, PDF_LEXBUF_SMALL);
  Lexed out;
  fz_try(ctx) {
    for (int token = 0; token != PDF_TOK_EOF && out.tokens.size() < 100'000;) {
      token = real ? __real_pdf_lex(ctx, stm, &buf) : pdf_lex(ctx, stm, &buf);
      out.tokens.push_back(state(token, buf, ctx, stm));
    }
  }
  fz_catch(ctx) out.threw = true;
  pdf_lexbuf_fin(ctx, &buf);
  fz_drop_stream(ctx, stm);
  return out;
}

void expect_as_mupdf(fz_context* ctx, const std::string& bytes, unsigned seed) {
  // With pieces of 1 byte, a token and the byte that ends it are not held together, so the short
  // way hands everything on. Pieces of up to 7 cut many tokens, and pieces of up to 64 often hold
  // several whole ones.
  for (std::size_t most : {1, 7, 64}) {
    const Lexed want = lex(ctx, bytes, most, seed, true);
    const Lexed got = lex(ctx, bytes, most, seed, false);
    ASSERT_EQ(got.threw, want.threw) << bytes;
    ASSERT_EQ(got.tokens.size(), want.tokens.size()) << bytes;
    for (std::size_t i = 0; i < want.tokens.size(); ++i) {
      ASSERT_EQ(got.tokens[i], want.tokens[i]) << "token " << i << " of: " << bytes;
    }
  }
}

struct Context {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  Context() { fz_set_warning_callback(ctx, [](void*, const char*) {}, nullptr); }
  ~Context() { fz_drop_context(ctx); }
};

// The odd numbers sit around the limits of the short way: 12345678.5 has eight digits before the
// point and can be taken, 123456789 has nine and is handed on, and 5-5 stops at a '-', which does
// not end a token.
TEST(ShortTokens, ContentAndOddTokens) {
  Context c;
  for (const char* text :
       {"", " ", "0.5 w\n20.00 40.00 m 23.50 52.00 l S\n",
        "BT /F1 10 Tf 1 0 0 1 20 20 Tm (Page 1) Tj ET q 1 0 0 1 -3.5 .5 cm Q",
        "[(Material) -3000 (S235)] TJ /Name#20x /N#4 /#41 <</A 1>> <414243> % note\n 5 T* ' \"",
        "- . -. 5. -0 -0.0 --5 +5 1..2 1.2.3 5-5 5a 123456789 1234567890 12345678.5 123456789.5",
        "99999999999999999999 0.00000000000000000000000000000000000001 16777217.5",
        "true false null R obj endobj stream endstream xref trailer startxref truex",
        "\x80\xff k \x01 /\x80 ) > >> { } ] <",
        "/AVeryLongNameThatRunsOnAndOnAndOnBeyondSixtyFourCharactersOfRegularBytesXXXXXXXXX 1",
        "/ 1", "/", "12", "1.5", "BT"}) {
    expect_as_mupdf(c.ctx, text, 1);
  }
  std::string long_name = "/" + std::string(200, 'n') + " 1";
  expect_as_mupdf(c.ctx, long_name, 2);  // MuPDF refuses names this long
}

// Random runs of the pieces content is made of, cut into held pieces at random places.
TEST(ShortTokens, RandomContent) {
  Context c;
  const char* parts[] = {"0", "1", "7", "9", ".", "-", "+", "#", "/", "F1", "re", "m", "l", "T*",
                         "(", ")", "<", ">", "[", "]", "%", "\n", " ", " ", " ", "\r", "\t",
                         "\f", std::string_view("\0", 1).data(), "e", "\x80", "x"};
  // A fixed seed, so a failing round comes back with the same text on the next run.
  std::mt19937 random(47);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) {
      const std::size_t k = random() % std::size(parts);
      // Entry 28 is the zero byte. As a C string it is empty, and adding it the ordinary way would
      // add nothing.
      if (k == 28) text += '\0';
      else text += parts[k];
    }
    expect_as_mupdf(c.ctx, text, static_cast<unsigned>(round));
  }
}

}  // namespace
