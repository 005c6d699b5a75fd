#pragma once

#include <string_view>

namespace service {

// Tells the service manager how the service stands ("READY=1", "STOPPING=1") when it asked to
// be told (NOTIFY_SOCKET); nothing otherwise.
void notifyServiceManager(std::string_view state);

}  // namespace service
