#pragma once

#include "Options.h"

namespace service {

// Loads the source, listens and answers until SIGTERM or SIGINT; SIGHUP reloads the registry
// files. Returns the exit status: 0 after a clean stop, 1 when it cannot listen, 2 when the
// files cannot be used.
int serve(const ServerOptions& options);

}  // namespace service
