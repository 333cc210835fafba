#pragma once

namespace vornlisk {

void show_information_pages();

}  // namespace vornlisk
