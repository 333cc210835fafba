#include "data/data_items.h"

#include <charconv>

#include "data/data_item_table.h"
#include "platform/program_ending.h"
#include "platform/random.h"

namespace vornlisk {

DataItemStream data_items;

namespace {

const DataItem& take(std::size_t& position) {
    if (position >= data_item_table.size()) run_time_error("Out of DATA");
    return data_item_table[position++];
}

double numeric_value(const DataItem& item) {
    double value = 0;
    const auto* first = item.literal.data();
    const auto* last = first + item.literal.size();
    if (item.is_text || std::from_chars(first, last, value).ptr != last) run_time_error("Syntax error");
    return value;
}

}  // namespace

std::int16_t DataItemStream::take_integer() { return round_to_int(numeric_value(take(position_))); }

float DataItemStream::take_number() { return static_cast<float>(numeric_value(take(position_))); }

std::string DataItemStream::take_text() { return std::string(take(position_).literal); }

}  // namespace vornlisk
