#pragma once
// The named fixtures of the PDF object writer: each shows one behaviour of the PDF reader.

#include <string>
#include <utility>
#include <vector>

namespace kavrin_readers::testing {

struct Fixture {
  std::string name;
  std::string pdf;
};

// Every fixture, small ones only (no 400-page or 15-megapixel files).
std::vector<Fixture> writer_fixtures();

// The fixture of this name; throws when there is none.
std::string writer_fixture(const std::string& name);

// A document of `count` pages with one short line each.
std::string pages(int count);

// A page with one 8-bit grey Flate image of w × h pixels, all of one level, filling the page.
std::string big_grey_image(int w, int h, unsigned char level);

// A page with `count` text items, each its own Tj.
std::string many_texts(int count);

}  // namespace kavrin_readers::testing
