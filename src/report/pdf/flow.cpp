/*
 * Places text and rules on a growing list of pages by moving one cursor, y, down from top. need()
 * opens the next page once a piece would reach into the bottom 48 units. While a table is being
 * laid out, head holds its header cells, so that a page break repeats them by itself.
 */
#include "kavrin_report/pdf/flow.hpp"

namespace kavrin_report::pdf {

Flow::Flow(const Fonts& fonts, float width, float height, float top)
    : pages(1), width(width), height(height), top(top), y(top), fonts_(&fonts) {}

void Flow::need(float h) {
  if (!(y + h > height - 48.0f)) return;
  pages.emplace_back();
  y = top;
  // A head row never asks for room, so this cannot start another page.
  if (head) row(head->widths, head->cells, true, head->size);
}

void Flow::paragraph(std::string_view text, bool bold, Rgb colour, float x, float within,
                     float size) {
  const float lh = line_height(size);
  for (std::string& line : fonts_->wrap(fonts_->clean(text), bold, size, within)) {
    need(lh);
    push(Text{std::move(line), x, y + size, size, bold, colour});
    y += lh;
  }
}

void Flow::heading(std::string_view text) {
  // A one-line heading takes about 34 units, so the rest of the 60 keeps room for a first line
  // below it.
  need(60.0f);
  y += 10.0f;
  paragraph(text, true, colour::ink, 42.0f, width - 84.0f, 12.0f);
  push(Rect{std::nullopt, colour::ink, 42.0f, y + 1.0f, width - 84.0f, 0.8f});
  y += 7.0f;
}

void Flow::row(const std::vector<float>& widths, const Cells& cells, bool header, float size) {
  const std::size_t n = std::min(widths.size(), cells.size());
  std::vector<std::vector<std::string>> columns;
  columns.reserve(n);
  std::size_t lines = n == 0 ? 1 : 0;
  for (std::size_t j = 0; j < n; ++j) {
    columns.push_back(fonts_->wrap(fonts_->clean(cells[j]), header, size, widths[j] - 6.0f));
    lines = std::max(lines, columns.back().size());
  }
  const float lh = line_height(size);
  // A short row moves whole to the next page; a taller one starts here and splits through the
  // need() of each line. At size 8 with lines of 11.04, ten lines (115.4) stay together and eleven
  // (126.44) may split.
  if (!header && static_cast<float>(lines) * lh + 5.0f < 120.0f) {
    need(static_cast<float>(lines) * lh + 5.0f);
  }
  y += 2.0f;
  for (std::size_t i = 0; i < lines; ++i) {
    if (!header) need(lh);
    float x = 42.0f;
    for (std::size_t j = 0; j < n; ++j) {
      if (i < columns[j].size() && !columns[j][i].empty()) {
        push(Text{std::move(columns[j][i]), x, y + size, size, header, colour::ink});
      }
      x += widths[j];
    }
    y += lh;
  }
  y += 2.0f;
  if (header) {
    push(Rect{std::nullopt, colour::ink, 42.0f, y, width - 84.0f, 0.7f});
  } else {
    push(Rect{std::nullopt, colour::hairline, 42.0f, y, width - 84.0f, 0.3f});
  }
}

void Flow::table(const std::vector<float>& fractions, const Cells& head_cells,
                 const std::vector<Cells>& rows, float size) {
  std::vector<float> widths;
  widths.reserve(fractions.size());
  for (float fraction : fractions) widths.push_back(fraction * (width - 84.0f));
  need(line_height(size) * 3.0f + 12.0f);
  row(widths, head_cells, true, size);
  // Set only after the space is reserved and the header drawn: set earlier, a page break in need()
  // above would draw the header twice.
  head = Head{widths, head_cells, size};
  for (const Cells& cells : rows) row(widths, cells, false, size);
  // Left set, it would make page breaks in later paragraphs repeat this table's header.
  head.reset();
  y += 6.0f;
}

}  // namespace kavrin_report::pdf
