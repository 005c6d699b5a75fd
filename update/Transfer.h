#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "Status.h"

namespace update {

// What a server said of a file's version, sent back on the next request so that an unchanged
// file is not fetched again.
struct Validators {
    std::string etag;
    std::string lastModified;

    bool empty() const { return etag.empty() && lastModified.empty(); }
};

// How far a transfer has come: bytes so far, and the whole when the server said it (else 0).
using ProgressSink = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct TransferRequest {
    std::string url;
    // Sent as If-None-Match / If-Modified-Since when not empty.
    Validators known;
    // Certificates to trust in place of the system's; empty for the system's.
    std::string caFile;
    std::string userAgent;
    // Connecting, and moving no byte, for this long ends the transfer.
    std::chrono::seconds stall{30};
    std::uint64_t maxBytes = 0;
    // The body goes here; a failed write ends the transfer with its reason.
    int output = -1;
    ProgressSink progress;
};

struct Transferred {
    // False: the server answered 304, nothing was written.
    bool changed = true;
    Validators validators;
    std::uint64_t bytes = 0;
};

// HTTPS GETs, one after another over the connection the first one opened where the server
// keeps it.
class Transfers {
  public:
    Transfers();
    ~Transfers();
    Transfers(const Transfers&) = delete;
    Transfers& operator=(const Transfers&) = delete;

    // One GET with the certificate checked, following at most five redirects, to HTTPS only.
    // Anything but 200 or 304 fails, with the reason a user can act on.
    Result<Transferred> get(const TransferRequest& request);

  private:
    void* m_curl;
};

}  // namespace update
