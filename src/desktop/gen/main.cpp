// kavrin-desktop-gen: writes the generated application context of kavrin-desktop.
//
//   kavrin-desktop-gen CONFIG CAPABILITY ICON FRONTEND OUT.cpp OUT.bin
//
// CONFIG is the shell's configuration file, CAPABILITY the program's capability, ICON the
// 512 x 512 window icon (PNG), FRONTEND the page's build output folder. OUT.cpp holds the tables
// of generated.hpp; OUT.bin the raw icon and the Brotli data of every page file, which OUT.cpp
// links in. Any fault ends with status 1 and one line on standard error.

#include <brotli/encode.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kavrin_desktop/script_hashes.hpp"
#include "kavrin_model/json/codec.hpp"
#include "kavrin_model/json/value.hpp"

namespace fs = std::filesystem;
using kavrin_model::json::Value;

namespace {

[[noreturn]] void die(const std::string& text) {
  std::fprintf(stderr, "kavrin-desktop-gen: %s\n", text.c_str());
  std::exit(1);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) die("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Value read_json(const fs::path& path) {
  auto parsed = kavrin_model::json::parse(read_file(path));
  if (!parsed) die(path.string() + ": " + parsed.error().display());
  return std::move(parsed).value();
}

const Value& member(const Value& object, std::string_view key, Value::Kind kind) {
  const auto* members = object.as_object();
  const Value* found = members ? members->find(key) : nullptr;
  if (!found || found->kind() != kind) die("missing or mistyped setting \"" + std::string(key) + "\"");
  return *found;
}

std::string text(const Value& object, std::string_view key) {
  return *member(object, key, Value::Kind::String).as_string();
}

std::vector<std::string> texts(const Value& value) {
  std::vector<std::string> out;
  for (const Value& item : *value.as_array()) {
    if (!item.as_string()) die("a list holds a value that is not text");
    out.push_back(*item.as_string());
  }
  return out;
}

// A C++ string literal of any bytes.
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  bool after_hex = false;
  for (unsigned char c : bytes) {
    const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    if (plain && !(after_hex && std::isxdigit(c))) {
      out += static_cast<char>(c);
      after_hex = false;
    } else if (plain) {
      out += "\"\"";
      out += static_cast<char>(c);
      after_hex = false;
    } else {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
      out += buffer;
      after_hex = true;
    }
  }
  return out + "\"";
}

std::string literal_list(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + literal(items[i]) + "sv";
  return out + "}";
}

std::vector<std::uint8_t> decode_icon(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    die(path.string() + ": " + image.message);
  if (image.width != 512 || image.height != 512)
    die(path.string() + ": the icon must be 512 x 512 pixels");
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    die(path.string() + ": " + image.message);
  return pixels;
}

struct PageFile {
  std::string path;  // with a leading "/"
  fs::path source;
  std::string bytes;
  std::string compressed;
};

std::vector<PageFile> collect(const fs::path& root) {
  if (!fs::is_regular_file(root / "index.html")) die(root.string() + " holds no index.html");
  std::vector<PageFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    files.push_back({"/" + entry.path().lexically_relative(root).generic_string(), entry.path(), {}, {}});
  }
  std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.path < b.path; });
  return files;
}

// Reads and compresses every file, a few at a time in parallel, largest first.
void compress_all(std::vector<PageFile>& files) {
  for (auto& file : files) file.bytes = read_file(file.source);
  std::vector<PageFile*> order;
  for (auto& file : files) order.push_back(&file);
  std::sort(order.begin(), order.end(),
            [](auto* a, auto* b) { return a->bytes.size() > b->bytes.size(); });
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < order.size();) {
      PageFile& file = *order[i];
      std::size_t size = BrotliEncoderMaxCompressedSize(file.bytes.size());
      file.compressed.resize(size ? size : file.bytes.size() + 1024);
      size = file.compressed.size();
      if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                 file.bytes.size(),
                                 reinterpret_cast<const std::uint8_t*>(file.bytes.data()), &size,
                                 reinterpret_cast<std::uint8_t*>(file.compressed.data())))
        die("cannot compress " + file.path);
      file.compressed.resize(size);
    }
  };
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (const char* jobs = std::getenv("JOBS"); jobs && std::atoi(jobs) > 0)
    threads = static_cast<unsigned>(std::atoi(jobs));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& thread : pool) thread.join();
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct GrantEntry {
  std::string command;
  std::string window;
  bool local;
};

// The program's own manifest from its command list, and the capability resolved against it.
std::vector<GrantEntry> resolve(const std::vector<std::string>& commands, const Value& capability,
                                std::map<std::string, std::string>& manifest) {
  for (const auto& command : commands) {
    std::string id = command;
    std::replace(id.begin(), id.end(), '_', '-');
    manifest["allow-" + id] = command;
    manifest["deny-" + id] = command;
  }
  const auto windows = texts(member(capability, "windows", Value::Kind::Array));
  const bool local = *member(capability, "local", Value::Kind::Bool).as_bool();
  std::vector<GrantEntry> grants;
  for (const auto& permission : texts(member(capability, "permissions", Value::Kind::Array))) {
    auto found = manifest.find(permission);
    if (found == manifest.end()) die("the capability names an unknown permission " + permission);
    if (permission.rfind("allow-", 0) != 0) continue;  // denials would refuse; none are used
    for (const auto& window : windows) grants.push_back({found->second, window, local});
  }
  std::sort(grants.begin(), grants.end(),
            [](auto& a, auto& b) { return std::tie(a.command, a.window) < std::tie(b.command, b.window); });
  return grants;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) die("usage: kavrin-desktop-gen CONFIG CAPABILITY ICON FRONTEND OUT.cpp OUT.bin");
  const Value config = read_json(argv[1]);
  const Value capability = read_json(argv[2]);
  const auto icon = decode_icon(argv[3]);
  auto files = collect(argv[4]);
  compress_all(files);

  std::vector<std::string> hashes;
  std::vector<std::pair<std::string, std::vector<std::string>>> pages;
  for (const auto& file : files) {
    if (ends_with(file.path, ".js") || ends_with(file.path, ".mjs"))
      hashes.push_back(kavrin_desktop::script_hash(file.bytes));
    if (ends_with(file.path, ".html")) {
      std::vector<std::string> inline_hashes;
      for (auto script : kavrin_desktop::inline_scripts(file.bytes))
        inline_hashes.push_back(kavrin_desktop::script_hash(script));
      pages.emplace_back(file.path, std::move(inline_hashes));
    }
  }
  std::sort(hashes.begin(), hashes.end());

  std::map<std::string, std::string> manifest;
  const auto grants = resolve(texts(member(config, "commands", Value::Kind::Array)), capability, manifest);

  const Value& security = member(config, "security", Value::Kind::Object);
  std::string updater;
  kavrin_model::json::write_value(
      updater, member(member(config, "plugins", Value::Kind::Object), "updater", Value::Kind::Object));

  // The blob: the icon, then each file's Brotli data.
  std::ofstream blob(argv[6], std::ios::binary | std::ios::trunc);
  blob.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  std::size_t offset = icon.size();

  std::ostringstream out;
  out << "// Generated by kavrin-desktop-gen from the shell's configuration, capability, icon and\n"
         "// page files. Do not edit.\n"
         "#include <cstdint>\n#include \"kavrin_desktop/generated.hpp\"\n\n"
         "using namespace std::string_view_literals;\n\n"
         "__asm__(\".section .rodata\\n.balign 16\\n.globl kavrin_desktop_blob\\n"
         "kavrin_desktop_blob:\\n.incbin \\\"" << fs::absolute(argv[6]).string() << "\\\"\\n.previous\\n\");\n"
         "extern \"C\" const std::uint8_t kavrin_desktop_blob[];\n\n"
         "namespace kavrin_desktop::generated {\nnamespace {\n\n";
  out << "const StoredFile kFiles[] = {\n";
  for (const auto& file : files) {
    blob.write(file.compressed.data(), static_cast<std::streamsize>(file.compressed.size()));
    out << "    {" << literal(file.path) << "sv, {kavrin_desktop_blob + " << offset << ", "
        << file.compressed.size() << "}, " << file.bytes.size() << "},\n";
    offset += file.compressed.size();
  }
  out << "};\n";
  if (!blob.flush()) die(std::string("cannot write ") + argv[6]);

  // An empty list still needs one element to name an array.
  out << "constexpr std::string_view kScriptHashes[] = "
      << literal_list(hashes.empty() ? std::vector<std::string>{""} : hashes) << ";\n";
  for (std::size_t i = 0; i < pages.size(); ++i)
    out << "constexpr std::string_view kPage" << i << "[] = "
        << literal_list(pages[i].second.empty() ? std::vector<std::string>{""} : pages[i].second) << ";\n";
  out << "const PageScripts kPages[] = {\n";
  for (std::size_t i = 0; i < pages.size(); ++i)
    out << "    {" << literal(pages[i].first) << "sv, std::span(kPage" << i << ", "
        << pages[i].second.size() << ")},\n";
  out << "};\n";

  std::size_t d = 0;
  std::string directives = "const Directive kPolicy[] = {\n";
  for (const Value& directive : *member(security, "csp", Value::Kind::Array).as_array()) {
    const auto parts = texts(directive);
    if (parts.empty()) die("an empty policy directive");
    out << "constexpr std::string_view kSources" << d << "[] = "
        << literal_list(std::vector<std::string>(parts.begin() + 1, parts.end())) << ";\n";
    directives += "    {" + literal(parts[0]) + "sv, kSources" + std::to_string(d++) + "},\n";
  }
  out << directives << "};\n";
  out << "constexpr std::string_view kUnmodified[] = "
      << literal_list(texts(member(security, "dangerous_disable_asset_csp_modification", Value::Kind::Array)))
      << ";\n";
  out << "constexpr std::string_view kExternal[] = "
      << literal_list(texts(member(config, "external_bin", Value::Kind::Array))) << ";\n";

  std::size_t p = 0;
  std::string permissions = "const Permission kManifest[] = {\n";
  for (const auto& [id, command] : manifest) {
    out << "constexpr std::string_view kCommand" << p << "[] = {" << literal(command) << "sv};\n";
    const bool allow = id.rfind("allow-", 0) == 0;
    const std::string list = "kCommand" + std::to_string(p++);
    permissions += "    {" + literal(id) + "sv, " + (allow ? list : "{}") + ", " + (allow ? "{}" : list) + "},\n";
  }
  out << permissions << "};\n";
  out << "const Grant kGranted[] = {\n";
  for (const auto& grant : grants)
    out << "    {" << literal(grant.command) << "sv, " << literal(grant.window) << "sv, "
        << (grant.local ? "true" : "false") << "},\n";
  out << "};\n";

  out << "const Configuration kConfiguration{\n"
      << "    " << literal(text(config, "product_name")) << "sv,\n"
      << "    " << literal(text(config, "version")) << "sv,\n"
      << "    " << literal(text(config, "identifier")) << "sv,\n"
      << "    " << literal(text(config, "description")) << "sv,\n"
      << "    " << literal(text(config, "package_name")) << "sv,\n"
      << "    kPolicy,\n    kUnmodified,\n"
      << "    " << (*member(security, "freeze_prototype", Value::Kind::Bool).as_bool() ? "true" : "false") << ",\n"
      << "    " << literal(text(config, "frontend_dist")) << "sv,\n"
      << "    " << literal(text(config, "bundle_icon")) << "sv,\n"
      << "    kExternal,\n"
      << "    " << literal(updater) << "sv};\n\n";

  out << "}  // namespace\n\n"
         "const Configuration& configuration() { return kConfiguration; }\n"
         "std::span<const StoredFile> files() { return kFiles; }\n"
         "std::span<const std::string_view> script_hashes() { return std::span(kScriptHashes, "
      << hashes.size() << "); }\n"
         "std::span<const PageScripts> inline_scripts() { return kPages; }\n"
         "std::span<const Permission> app_manifest() { return kManifest; }\n"
         "std::span<const Grant> granted() { return kGranted; }\n"
         "std::span<const std::uint8_t> default_icon() { return {kavrin_desktop_blob, "
      << icon.size() << "}; }\n\n}  // namespace kavrin_desktop::generated\n";

  std::ofstream source(argv[5], std::ios::trunc);
  source << out.str();
  if (!source.flush()) die(std::string("cannot write ") + argv[5]);
  return 0;
}
