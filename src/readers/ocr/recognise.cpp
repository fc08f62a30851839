/*
 * Finds Tesseract's language data, loads the engine and turns a grey picture into words with boxes
 * and confidences. languages_in decides which languages load asks for, and an empty result makes
 * load return null. words paints the picture onto a larger white one, runs the engine and shifts
 * the boxes back, so callers see coordinates of their own picture. The engine stays in the
 * Recogniser between calls.
 */
#include "kavrin_readers/recognise.hpp"

#include <sys/stat.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace kavrin_readers::ocr {
namespace {

// White margin around the picture: text touching the edge is recognised better with some room.
constexpr int kPad = 16;

bool regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

struct Recogniser::Engine {
  tesseract::TessBaseAPI api;
};

std::string languages_in(const std::string& tessdata) {
  std::string joined;
  // "eng" has to stay first: `joined` is empty at an absent file only if that file is eng's. With
  // eng, deu and pol present the result is "eng+deu+pol".
  for (const char* language : {"eng", "deu", "fra", "ita", "spa", "pol"}) {
    if (!regular_file(tessdata + "/" + language + ".traineddata")) {
      if (joined.empty()) return "";  // eng is required
      continue;
    }
    if (!joined.empty()) joined += '+';
    joined += language;
  }
  return joined;
}

std::string reader_text(const std::string& languages) {
  return std::string("tesseract ") + tesseract::TessBaseAPI::Version() + " " + languages;
}

std::string tessdata_folder() {
  std::string self(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  // readlink adds no terminator and cuts a long path without an error, so a result that fills the
  // buffer is taken as cut and the built-in folder is used.
  if (n > 0 && static_cast<std::size_t>(n) < self.size()) {
    self.resize(static_cast<std::size_t>(n));
    const std::string beside = self.substr(0, self.rfind('/') + 1) + "tessdata";
    if (regular_file(beside + "/eng.traineddata")) return beside;
  }
  return KAVRIN_TESSDATA;
}

std::unique_ptr<Recogniser> Recogniser::load(const std::string& tessdata) {
  const std::string languages = languages_in(tessdata);
  if (languages.empty()) return nullptr;
  auto recogniser = std::unique_ptr<Recogniser>(new Recogniser);
  recogniser->engine_ = std::make_unique<Engine>();
  tesseract::TessBaseAPI& api = recogniser->engine_->api;
  if (api.Init(tessdata.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
    return nullptr;
  }
  api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
  // Uses the languages the engine reports after Init, not the list it was asked for.
  recogniser->reader_ = reader_text(api.GetInitLanguagesAsString());
  return recogniser;
}

// Defined here because destroying the engine's pointer needs the complete Engine type.
Recogniser::~Recogniser() = default;

std::vector<Found> Recogniser::words(const Picture& picture) {
  const int w = static_cast<int>(picture.w), h = static_cast<int>(picture.h);
  const int pw = w + 2 * kPad;
  std::vector<unsigned char> padded(static_cast<std::size_t>(pw) * (h + 2 * kPad), 255);
  for (int y = 0; y < h; ++y) {
    std::copy_n(picture.pixels + static_cast<std::size_t>(y) * w, w,
                padded.begin() + static_cast<std::ptrdiff_t>(y + kPad) * pw + kPad);
  }
  tesseract::TessBaseAPI& api = engine_->api;
  api.SetImage(padded.data(), pw, h + 2 * kPad, 1, pw);
  api.SetSourceResolution(300);
  std::vector<Found> found;
  if (api.Recognize(nullptr) != 0) return found;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it) return found;
  do {
    Found word;
    std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
    // In a do-while loop, continue goes to the condition, so Next still moves on and a word
    // without text or box cannot stall the loop.
    if (!text) continue;
    int left = 0, top = 0, right = 0, bottom = 0;
    if (!it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom)) continue;
    word.text = text.get();
    // Takes the margin off again: a left side at 20 in the padded picture is 4 in the caller's. A
    // box that reaches into the margin gives a negative value, which keep_words clips.
    word.box[0] = left - kPad;
    word.box[1] = top - kPad;
    word.box[2] = right - kPad;
    word.box[3] = bottom - kPad;
    word.confidence = it->Confidence(tesseract::RIL_WORD);
    found.push_back(std::move(word));
  } while (it->Next(tesseract::RIL_WORD));
  api.Clear();
  return found;
}

}  // namespace kavrin_readers::ocr
