#pragma once

#include <memory>

#include "Log.h"
#include "Options.h"
#include "Source.h"
#include "Status.h"

namespace service {

// From now until serve() takes them, SIGHUP, SIGTERM and SIGINT wait rather than end the
// process, so that one sent while the first source loads is acted on once the service runs.
// A message to a closed standard error fails rather than ends it. Call before any thread.
void holdSignals();

// Listens, then answers from `source` until SIGTERM or SIGINT; SIGHUP reloads the registry
// files. Messages go to `log`. Fails only when it cannot listen.
Status serve(const ServerOptions& options, std::shared_ptr<const Source> source, const Log& log);

}  // namespace service
