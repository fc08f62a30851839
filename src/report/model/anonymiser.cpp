#include "kavrin_report/model/anonymiser.hpp"

#include <variant>

#include "kavrin_report/text/message.hpp"

namespace kavrin_report::model {

Anonymiser::Anonymiser(std::string_view locale, bool on) : locale_(locale), on_(on) {}

std::string Anonymiser::replace(Kind kind, const std::string& text) {
  if (!on_) return text;
  // The zero only holds the place. A new text then takes the next number of its kind, so counting
  // starts at 1.
  auto [at, added] = numbers_.try_emplace({kind, text}, 0);
  if (added) at->second = ++counters_[static_cast<std::size_t>(kind)];
  const std::size_t number = at->second;
  // Indexed by the value of Kind, as is the list below; both must keep its order.
  static constexpr std::string_view keys[] = {"report.anon.position", "report.anon.file",
                                              "report.anon.text"};
  static constexpr std::string_view plain[] = {"position", "file", "text"};
  auto written = text::message(locale_, keys[static_cast<std::size_t>(kind)], {{"n", number}});
  if (written.ok()) return std::move(written).value();
  // When no message can be made, the number with a plain word still stands in, so the original is
  // not returned.
  return std::string(plain[static_cast<std::size_t>(kind)]) + " " + std::to_string(number);
}

void Anonymiser::source(kavrin_model::contract::SourceRef& ref) {
  namespace contract = kavrin_model::contract;
  // Every kind of reference has a file; the branches below handle what only some have. Handles,
  // pages, boxes and face numbers stay.
  std::visit([this](auto& kind) { kind.file = replace(Kind::File, kind.file); }, ref.variant);
  if (auto* entity = std::get_if<contract::SourceRef::DxfEntity>(&ref.variant)) {
    if (entity->layer) entity->layer = replace(Kind::Text, *entity->layer);
    if (entity->block_path) {
      for (std::string& block : *entity->block_path) block = replace(Kind::Text, block);
    }
  } else if (auto* cell = std::get_if<contract::SourceRef::TableCell>(&ref.variant)) {
    if (cell->sheet) cell->sheet = replace(Kind::Text, *cell->sheet);
  } else if (auto* face = std::get_if<contract::SourceRef::StepFace>(&ref.variant)) {
    for (std::string& part : face->component_path) part = replace(Kind::Text, part);
  }
}

}  // namespace kavrin_report::model
