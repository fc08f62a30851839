// The embedded test page: lookup, content types, policy and script hashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kavrin_desktop/context.hpp"
#include "kavrin_desktop/script_hashes.hpp"
#include "kavrin_desktop/serving.hpp"

namespace kavrin_desktop {
namespace {

// Reads a file of the test page as raw bytes; path begins with "/". A missing file gives an empty
// string, so the comparison fails for a stored file that has content.
std::string page_file(const std::string& path) {
  std::ifstream in(std::string(KAVRIN_DESKTOP_TESTDATA) + "/page" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs request_path and resolve together, as a page request needs both. "%65ngine/core%2Ewasm"
// decodes 0x65 to "e" and 0x2E to ".", while "help" and "guide" are found only through the added
// ".html" and "/index.html".
TEST(Serving, RequestPathsFindTheirFiles) {
  const EmbeddedFileSet set = embedded_file_set();
  const struct {
    std::string_view address;
    std::string_view file;
  } cases[] = {
      {"kvapp://localhost", "/index.html"},
      {"kvapp://localhost/", "/index.html"},
      {"kvapp://localhost/no/such/file.js", "/index.html"},
      {"kvapp://localhost/engine/modules.json?x=1#y", "/engine/modules.json"},
      {"kvapp://localhost/engine/modules.json#y?z", "/engine/modules.json"},
      {"kvapp://localhost/engine/modules.json/", "/engine/modules.json"},
      {"kvapp://localhost/%65ngine/core%2Ewasm", "/engine/core.wasm"},
      {"kvapp://localhost/help", "/help.html"},
      {"kvapp://localhost/guide", "/guide/index.html"},
      {"kvapp://localhost/guide/", "/guide/index.html"},
      {"kvapp://localhost/theme.js%", "/index.html"},  // a lone "%" stays as it is
      {"kvapp://localhost/index", "/index.html"},
  };
  for (const auto& c : cases) {
    const StoredFile* file = resolve(set, request_path(c.address));
    // Must stop the test here, as the next line reads through the pointer.
    ASSERT_NE(file, nullptr) << c.address;
    EXPECT_EQ(file->path, c.file) << c.address;
  }
}

TEST(Serving, EveryFileExpandsToItsBytes) {
  const EmbeddedFileSet set = embedded_file_set();
  // Keeps the loop below from passing on an empty or nearly empty set.
  ASSERT_GE(set.files().size(), 10u);
  for (const StoredFile& file : set.files()) {
    auto bytes = set.get(file.path);
    ASSERT_TRUE(bytes) << file.path;
    // Compares with the file on disk, so the embedded copy and the test data must change together.
    EXPECT_EQ(*bytes, page_file(std::string(file.path))) << file.path;
  }
  // Unlike resolve, get does not fall back to the start page.
  EXPECT_FALSE(set.get("/missing.html"));
  // Damaged data or a wrong size does not expand.
  const StoredFile& first = set.files().front();
  EXPECT_FALSE(expand(first.data.first(first.data.size() / 2), first.size));
  EXPECT_FALSE(expand(first.data, first.size + 1));
  // An empty file has no smaller size to try, and subtracting from zero must not happen.
  if (first.size > 0) {
    EXPECT_FALSE(expand(first.data, first.size - 1));
  }
}

// Covers both sources of the type. "core.bin" is recognised by its signature although its ending
// is unknown, and "mark.SVG" stays SVG although its bytes look like a PDF. The WebAssembly rows
// give the length 8 because the literal begins with a zero byte and would otherwise be read as
// empty. The ".dxf" row and the one without an ending show the HTML default.
TEST(Serving, ContentTypes) {
  const struct {
    std::string_view path, bytes, type;
  } cases[] = {
      {"/engine/core.wasm", std::string_view("\0asm\1\0\0\0", 8), "application/wasm"},
      {"/engine/core.bin", std::string_view("\0asm\1\0\0\0", 8), "application/wasm"},
      {"/assets/face.woff2", "wOF2...", "font/woff2"},
      {"/assets/face.woff", "wOFF...", "font/woff"},
      {"/a.png", "\x89PNG\r\n\x1a\n...", "image/png"},
      {"/demo/offer.zip", "PK\3\4...", "application/zip"},
      {"/samples/sheet.pdf", "%PDF-1.7", "application/pdf"},
      {"/lang/eng.traineddata.gz", "\x1f\x8b\x08", "application/gzip"},
      {"/mark.svg", "<svg/>", "image/svg+xml"},
      {"/mark.SVG", "%PDF-", "image/svg+xml"},  // the ending decides for SVG
      {"/index.html", "<!doctype html>", "text/html"},
      {"/assets/main.js", "const a = 1;", "text/javascript"},
      {"/assets/worker.mjs", "export {}", "text/javascript"},
      {"/assets/style.css", "a{}", "text/css"},
      {"/x.less", "", "text/css"},
      {"/x.sass", "", "text/css"},
      {"/x.styl", "", "text/css"},
      {"/engine/modules.json", "{}", "application/json"},
      {"/x.jsonld", "{}", "application/ld+json"},
      {"/samples/bom-a.csv", "a;b", "text/csv"},
      {"/licenses/KAVRIN.txt", "text", "text/plain"},
      {"/favicon.ico", "", "image/vnd.microsoft.icon"},
      {"/clip.mp4", "", "video/mp4"},
      {"/notes.rtf", "{\\rtf1", "application/rtf"},
      {"/samples/bracket-a.dxf", "0\nSECTION", "text/html"},
      {"/no-ending", "", "text/html"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type(c.path, c.bytes), c.type) << c.path;
}

// Checks the policy against the whole expected text, so a change to the configured directives or
// to their order must be repeated here.
TEST(Serving, PolicyOfEveryHtmlPage) {
  const auto context = build_app_context(embedded_file_set());
  ASSERT_TRUE(context);
  const EmbeddedFileSet& set = context->files;
  const auto global = set.script_hashes();
  // Stops the test before global[0] to global[2] are read below.
  ASSERT_EQ(global.size(), 3u);  // theme.js, main-a1b2c3.js, worker-d4e5f6.mjs
  EXPECT_TRUE(std::is_sorted(global.begin(), global.end()));
  // 53 is 8 characters for the opening quote and "sha256-", 44 for the Base64 of 32 bytes, and 1
  // for the closing quote.
  for (auto hash : global) EXPECT_EQ(hash.size(), 53u) << hash;
  // Searched for rather than indexed, because the list is sorted by hash text and not by file
  // name.
  EXPECT_NE(std::find(global.begin(), global.end(), script_hash(page_file("/theme.js"))), global.end());

  const std::string hashes = " " + std::string(global[0]) + " " + std::string(global[1]) + " " +
                             std::string(global[2]);
  // The hashes belong directly after script-src's own sources; the other directives must come out
  // as configured.
  EXPECT_EQ(content_security_policy(context->config, set.script_hashes_for("/index.html")),
            "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'" + hashes +
                "; style-src 'self' 'unsafe-inline'; img-src 'self' data:; font-src 'self'; "
                "connect-src 'self' ipc: http://ipc.localhost; worker-src 'self'; "
                "object-src 'none'; base-uri 'none'; form-action 'none'");

  // The page's inline scripts come after the global hashes; index.html has none.
  const auto page = set.script_hashes_for("/docs/inline.html");
  // Three global hashes plus the page's two inline scripts, which keep their document order.
  ASSERT_EQ(page.size(), 5u);
  EXPECT_EQ(page[3], script_hash("window.first = 1;"));
  EXPECT_EQ(page[4], script_hash("window.second = 2;"));
  // Starts false, so the check fails both when index.html has no entry and when its entry holds
  // hashes.
  bool index_listed = false;
  for (const PageScripts& scripts : set.inline_scripts())
    if (scripts.page == "/index.html") index_listed = scripts.hashes.empty();
  EXPECT_TRUE(index_listed);
}

TEST(Serving, ScriptHashForm) {
  // The SHA-256 of "" and of "abc" in standard Base64 with padding.
  EXPECT_EQ(script_hash(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // This digest contains "+" and "/", which tells the standard alphabet from the URL form; the
  // final "=" shows that padding is kept.
  EXPECT_EQ(script_hash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

// The edge cases of finding script elements: an unquoted src, spaces around "=", and tag names in
// mixed case. "data-src" does not count as src, and "scripts" or "noscript" are different
// elements. A last script that is never closed still yields an entry, here an empty text.
TEST(Serving, InlineScriptsOfADocument) {
  const struct {
    std::string_view html;
    std::vector<std::string_view> scripts;
  } cases[] = {
      {"<script src=a.js></script><script>x()</script>", {"x()"}},
      {"<script type=module src = \"/m.js\"></script>", {}},
      {"<script data-src=\"x\">y</script>", {"y"}},
      {"<scripts>no</scripts><noscript>n</noscript>", {}},
      {"<SCRIPT>a</Script ><script>", {"a", ""}},
      {"<p>no scripts</p>", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(inline_scripts(c.html), c.scripts) << c.html;
}

// Only the scheme counts, in either case. "kvapp.localhost" has no colon and so no scheme, and the
// same host under http or https is refused.
TEST(Serving, OwnPage) {
  const struct {
    std::string_view address;
    bool own;
  } cases[] = {
      {"kvapp://localhost/index.html", true},
      {"kvapp://localhost/", true},
      {"KVAPP://localhost/", true},
      {"http://kvapp.localhost/", false},  // nothing of ours is served there on this platform
      {"https://kvapp.localhost/index.html", false},
      {"https://example.com/", false},
      {"file:///etc/passwd", false},
      {"about:blank", false},
      {"data:text/html,hi", false},
      {"kvapp.localhost", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_own_page(c.address), c.own) << c.address;
}

}  // namespace
}  // namespace kavrin_desktop
