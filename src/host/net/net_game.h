#pragma once

#include "host/common/options.h"
#include "host/common/waiting.h"
#include "host/net/net_options.h"
#include "host/net/net_session.h"

namespace vornlisk {

// Opens the session that --host, --join or --room asks for, with this
// side's identity (its program and drive A: files); waiting shows what is
// waited for and may give up.
NetSession open_net_session(const Options& options, Waiting& waiting);

}  // namespace vornlisk
