/*
 * Turns the cells of one table row into pairs of field and column by recognising their text as
 * column headings. Each heading is reduced to a key of lower-case letters and digits, which is
 * looked up in the word lists of the fields and, failing that, tried as a thickness with a
 * trailing millimetre unit. The work is free of shared state: the lists are constants, and the
 * cells are taken in the order given, so an earlier cell wins a field over a later one.
 */
#include <algorithm>
#include <span>

#include "kavrin_engine/bom/bom.hpp"
#include "kavrin_text/unicode.hpp"

namespace kavrin_engine::bom {

namespace {

// Keys are compared byte for byte, so a word written with a capital, space, hyphen or dot would
// never match: "Pos.-Nr." is looked up as "posnr". Accented and plain spellings need an entry
// each, as with "repère" and "repere".
constexpr std::string_view key_words[] = {
    "pos",    "position",  "posnr",      "positionsnr", "positionsnummer",
    "item",   "itemno",    "itemnumber", "id",          "partid",
    "lfdnr",  "key",       "poz",        "pozycja",     "repère",
    "repere", "posizione", "posición",   "posicion"};
// "teilnr" makes the common heading Teil-Nr. a part number.
constexpr std::string_view part_number_words[] = {
    "teilenummer",  "teilenr",       "teilnr",     "teil",       "artikel",
    "artikelnr",    "artikelnummer", "sachnummer", "sachnr",     "partnumber",
    "partno",       "partnr",        "part",       "pn",         "zeichnungsnummer",
    "zeichnungsnr", "drawingnumber", "drawingno",  "référence",  "reference",
    "codice",       "referencia",    "numer",      "numerczęści"};
constexpr std::string_view file_words[] = {"file",    "datei",     "filename", "dateiname",
                                           "drawing", "zeichnung", "dxf",      "dxfdatei",
                                           "dxffile", "fichier",   "plik",     "archivo"};
constexpr std::string_view quantity_words[] = {
    "qty",    "quantity", "menge", "stück",    "stueck",   "stk",      "stückzahl", "stueckzahl",
    "anzahl", "count",    "pcs",   "quantité", "quantità", "cantidad", "ilość"};
constexpr std::string_view unit_words[] = {"unit",  "einheit", "me",     "mengeneinheit", "uom",
                                           "unité", "unità",   "unidad", "jednostka",     "jm"};
constexpr std::string_view material_words[] = {"material",  "werkstoff", "matériau", "materiau",
                                               "materiale", "materiał",  "matière",  "matiere"};
constexpr std::string_view thickness_words[] = {
    "thickness",      "sheetthickness",  "platethickness", "materialthickness", "dicke",
    "stärke",         "staerke",         "blechstärke",    "blechstaerke",      "blechdicke",
    "materialstärke", "materialstaerke", "materialdicke",  "épaisseur",         "epaisseur",
    "épaisseurtôle",  "épaisseurdetôle", "spessore",       "spessorelamiera",   "espesor",
    "espesorchapa",   "espesordechapa",  "grubość",        "grubośćblachy"};
constexpr std::string_view revision_words[] = {
    "revision", "rev",     "index",    "änderungsindex", "aenderungsindex", "änderungsstand",
    "stand",    "version", "révision", "revisione",      "revisión",        "rewizja"};

// The heading words of each field, as normalised keys; no word stands under two fields.
constexpr std::pair<Field, std::span<const std::string_view>> heading_words[] = {
    {Field::Key, key_words},
    {Field::PartNumber, part_number_words},
    {Field::File, file_words},
    {Field::Quantity, quantity_words},
    {Field::Unit, unit_words},
    {Field::Material, material_words},
    {Field::Thickness, thickness_words},
    {Field::Revision, revision_words}};

bool holds(std::span<const std::string_view> words, std::string_view key) {
  return std::find(words.begin(), words.end(), key) != words.end();
}

// Stems that name the thickness when a millimetre unit follows them.
constexpr std::string_view thickness_stems[] = {"t",    "blech", "sheet",  "plate",
                                                "tôle", "chapa", "blacha", "lamiera"};

// The search returns at the first list that holds the key. The order of the lists has no effect as
// long as they share no word.
std::optional<Field> field_of_word(std::string_view key) {
  for (auto [field, words] : heading_words) {
    if (holds(words, key)) return field;
  }
  return std::nullopt;
}

std::size_t characters(std::string_view utf8) {
  // Counts the bytes that are not UTF-8 continuation bytes, so "tôle" is five bytes but four
  // characters.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The diameter sign that leads headings such as "Ø Dicke": Ø, ø or ⌀, standing on its own
// rather than starting a word.
std::string_view without_diameter_sign(std::string_view heading) {
  heading = kavrin_text::trim_white_space(heading);
  if (heading.empty()) return heading;
  kavrin_text::Utf8Char first = kavrin_text::read_utf8(heading);
  if (first.code_point != U'Ø' && first.code_point != U'ø' && first.code_point != U'⌀')
    return heading;
  std::string_view rest = heading.substr(first.length);
  // A letter straight after the sign means that it belongs to a word, as in "Øst", and the heading
  // stays whole. In "Ø Dicke" a space follows, so " Dicke" is returned. Ø is itself a letter and
  // would otherwise stay in the key, giving "ødicke", which is in no list.
  if (!rest.empty() && kavrin_text::is_alphabetic(kavrin_text::read_utf8(rest).code_point))
    return heading;
  return rest;
}

std::optional<Field> field_of_key(std::string_view key) {
  // Empty and one-character keys name no field, so a lone "T" is not taken for a thickness.
  if (characters(key) < 2) return std::nullopt;
  if (std::optional<Field> field = field_of_word(key)) return field;
  // Only thickness headings may carry the unit. "Blech mm" arrives as "blechmm" and is cut to
  // "blech".
  if (!key.ends_with("mm")) return std::nullopt;
  key.remove_suffix(2);
  // Handles the unit written with "in": "Dicke in mm" arrives as "dickeinmm", becomes "dickein"
  // and then "dicke".
  if (characters(key) >= 2 && key.ends_with("in")) key.remove_suffix(2);
  // The stems count only here, after a unit was removed: "Blech" alone gives no field. A heading
  // of just "mm" leaves an empty key, which is in neither list.
  if (holds(thickness_words, key) || holds(thickness_stems, key)) return Field::Thickness;
  return std::nullopt;
}

}  // namespace

// The diameter sign goes first, while the spaces that set it apart are still there. What is
// neither a letter nor a number is then dropped, so "Teil-Nr." becomes "teilnr"; a heading of
// punctuation alone gives an empty key.
std::string heading_key(std::string_view heading) {
  std::string lower;
  kavrin_text::append_lower_full(lower, without_diameter_sign(heading));
  std::string key;
  for (std::string_view rest = lower; !rest.empty();) {
    kavrin_text::Utf8Char c = kavrin_text::read_utf8(rest);
    if (kavrin_text::is_alphabetic(c.code_point) || kavrin_text::is_numeric(c.code_point))
      key.append(rest.substr(0, c.length));
    rest.remove_prefix(c.length);
  }
  return key;
}

std::vector<Assignment> headings(const std::vector<table::Cell>& cells) {
  std::vector<Assignment> found;
  for (const table::Cell& cell : cells) {
    std::optional<Field> field = field_of_key(heading_key(cell.value.text));
    if (!field) continue;
    // A field is assigned once per row. With "Menge" in column 2 and "Qty" in column 5, quantity
    // stays with column 2 and column 5 gets no assignment.
    bool taken = std::any_of(found.begin(), found.end(),
                             [&](const Assignment& a) { return a.first == *field; });
    if (!taken) found.emplace_back(*field, cell.column);
  }
  return found;
}

}  // namespace kavrin_engine::bom
