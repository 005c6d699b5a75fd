#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "Answers.h"
#include "CurrentSource.h"
#include "Response.h"

namespace service {

// The service's own page for people with a browser: the page itself at "/", filled in by the
// server with the answer to `?number=` so that it works without JavaScript, and its style,
// script and icon beside it under relative URLs, so that it works under a proxy's prefix too.

// Whether `path` is the page or one of its files.
bool isPagePath(std::string_view path);

// The response for a page path. A query whose number cannot be read gets 400.
Response pageResponse(std::string_view path, std::string_view query, Readers& readers);

// `text` with the characters that mean something in HTML, in text or in a quoted attribute,
// written as references.
void appendEscapedHtml(std::string_view text, std::string& out);

// The answer as the page shows it, every text escaped; `now` gives the local time at the
// number where its time zone is known.
std::string answerHtml(const Answer& answer, std::span<const std::string_view> columns,
                       std::time_t now);

// The offset from UTC, in seconds, of an IANA time zone that keeps one offset all year (as
// every Russian one does), read from the system's tzdata; nothing for a zone with daylight
// saving time or one not known.
std::optional<long> steadyOffset(std::string_view zone);

}  // namespace service
