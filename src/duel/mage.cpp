#include "duel/mage.h"

namespace vornlisk {

Mage kaldren;
Mage bryx;

}  // namespace vornlisk
