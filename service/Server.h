#pragma once

#include <memory>

#include "Log.h"
#include "Options.h"
#include "Source.h"
#include "Status.h"

namespace service {

// Listens, then answers from `source` until SIGTERM or SIGINT; SIGHUP reloads the registry
// files. Messages go to `log`. Fails only when it cannot listen.
Status serve(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log);

}  // namespace service
