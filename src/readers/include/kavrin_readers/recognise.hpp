#pragma once
// Tesseract behind the text recogniser: the trained data is loaded first (while files may still
// be opened), recognition runs later on the picture.

#include <memory>
#include <string>
#include <vector>

#include "kavrin_readers/ocr.hpp"

namespace kavrin_readers::ocr {

class Recogniser {
 public:
  // Loads the languages of `tessdata` among eng, deu, fra, ita, spa and pol; eng is required.
  static std::unique_ptr<Recogniser> load(const std::string& tessdata);
  ~Recogniser();

  // "tesseract 5.3.0 eng+deu+…".
  const std::string& reader() const { return reader_; }
  // The words of the picture, boxes in its pixels, in the recogniser's order.
  std::vector<Found> words(const Picture& picture);

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
  std::string reader_;
};

// "tesseract 5.3.0 " and the languages.
std::string reader_text(const std::string& languages);

// The languages present in `tessdata`, joined by "+": eng first, then the others found.
std::string languages_in(const std::string& tessdata);

// The tessdata folder: `tessdata` beside the executable when it holds eng.traineddata, else the
// folder found when the program was built.
std::string tessdata_folder();

}  // namespace kavrin_readers::ocr
