#include "data/data_items.h"

#include <cstdlib>
#include <string>

#include "data/data_item_table.h"
#include "platform/program_ending.h"
#include "platform/random.h"

namespace vornlisk {

namespace {

const DataItem& take(std::size_t& position) {
    if (position >= data_item_table.size()) run_time_error("Out of DATA");
    return data_item_table[position++];
}

// A numeric literal: digits with an optional minus sign and decimal point,
// read by strtod in the "C" locale the program keeps (not every standard
// library has std::from_chars for double).
double numeric_value(const DataItem& item) {
    const std::string literal(item.literal);
    const bool numeric =
        !item.is_text && !literal.empty() && literal.find_first_not_of("-.0123456789") == std::string::npos;
    char* end = nullptr;
    const double value = numeric ? std::strtod(literal.c_str(), &end) : 0;
    if (!numeric || end != literal.c_str() + literal.size()) run_time_error("Syntax error");
    return value;
}

}  // namespace

std::int16_t DataItemStream::take_integer() { return round_to_int(numeric_value(take(position_))); }

float DataItemStream::take_number() { return static_cast<float>(numeric_value(take(position_))); }

std::string DataItemStream::take_text() { return std::string(take(position_).literal); }

}  // namespace vornlisk
