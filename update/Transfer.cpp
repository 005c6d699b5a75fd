/*
 * Fetches one HTTPS resource at a time into a descriptor the caller supplies, asking conditionally
 * when validators from an earlier fetch are known. Each call sets up a state on its own stack and
 * passes its address to libcurl, whose callbacks write the body, collect validators and report
 * progress while the transfer runs. A body callback that fails returns zero and leaves its reason
 * in that state, which is examined before libcurl's own result. The handle lives as long as the
 * object so connections can be reused, which also means calls on one object must not overlap.
 */
#include "Transfer.h"

#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace update {

namespace {

// A long, because curl_easy_setopt takes its values as variadic arguments and reads this option as
// one.
constexpr long kMostRedirects = 5;

struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks share with the call.
struct State {
    // Only referred to: the caller's request must stay alive until the transfer returns.
    const TransferRequest& request;
    Validators validators;
    std::uint64_t bytes = 0;
    int writeError = 0;
    bool tooLarge = false;
};

// Returning anything but the length received makes libcurl abort the transfer.
std::size_t takeBody(char* data, std::size_t size, std::size_t count, void* user) {
    State& state = *static_cast<State*>(user);
    const std::size_t length = size * count;
    // Checked before writing, so the output never passes the limit: with a limit of 100 and 90
    // taken, a piece of 20 is refused whole. The count is of decompressed bytes, as libcurl
    // decodes the body first.
    if (state.bytes + length > state.request.maxBytes) {
        state.tooLarge = true;
        return 0;
    }
    // write may accept only part of the piece or be interrupted by a signal; the loop goes on from
    // where it stopped.
    for (std::size_t written = 0; written < length;) {
        const ssize_t n = ::write(state.request.output, data + written, length - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            state.writeError = errno;
            return 0;
        }
        written += static_cast<std::size_t>(n);
    }
    state.bytes += length;
    return length;
}

// Header lines arrive with their line ending: " abc\r\n" becomes "abc". The result is a view into
// the caller's text.
std::string_view trimmedValue(std::string_view value) {
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ' ||
                              value.back() == '\t')) {
        value.remove_suffix(1);
    }
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
        value.remove_prefix(1);
    }
    return value;
}

// Header names ignore case, and HTTP/2 sends them in lower case. Only ASCII letters are folded, so
// the locale plays no part.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(text[i]) != lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

std::size_t takeHeader(char* data, std::size_t size, std::size_t count, void* user) {
    State& state = *static_cast<State*>(user);
    // libcurl passes one whole header line per call, without a terminating null, so the length
    // must bound it.
    const std::string_view line(data, size * count);
    // Each response of a redirect chain starts with its status line: keep the last one's.
    if (line.starts_with("HTTP/")) {
        state.validators = {};
    } else if (startsWithNoCase(line, "etag:")) {
        state.validators.etag = trimmedValue(line.substr(5));
    } else if (startsWithNoCase(line, "last-modified:")) {
        state.validators.lastModified = trimmedValue(line.substr(14));
    }
    return line.size();
}

// Installed only when the request has a progress function, so it is called unchecked. The total is
// 0 while the size is unknown; a nonzero return would abort the transfer.
int showProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    const State& state = *static_cast<const State*>(user);
    state.request.progress(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
    return 0;
}

}  // namespace

// The handle may be null on failure; get() checks for that, and curl_easy_cleanup accepts null.
Transfers::Transfers() : m_curl(curl_easy_init()) {}

Transfers::~Transfers() {
    curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

Result<Transferred> Transfers::get(const TransferRequest& request) {
    CURL* c = static_cast<CURL*>(m_curl);
    if (c == nullptr) {
        return Status::error("cannot start a transfer");
    }
    // Every option anew; the open connection and the TLS session stay.
    curl_easy_reset(c);
    State state{request};
    // Starts empty because libcurl does not fill it for every error; the messages below then fall
    // back on the code's general text.
    char error[CURL_ERROR_SIZE] = {};
    std::unique_ptr<curl_slist, ListDeleter> headers;
    const auto addHeader = [&](const std::string& header) {
        // Appending returns the list's head, which is new for the first header. Releasing before
        // the reset keeps the old list from being freed while it is still part of the new one.
        headers.reset(curl_slist_append(headers.release(), header.c_str()));
    };
    if (!request.known.etag.empty()) {
        addHeader("If-None-Match: " + request.known.etag);
    }
    if (!request.known.lastModified.empty()) {
        addHeader("If-Modified-Since: " + request.known.lastModified);
    }
    // Limits the connecting phase and any stretch below one byte a second. There is no limit on
    // the whole transfer, so a large file on a slow line may still finish.
    const long stall = static_cast<long>(request.stall.count());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Holds for redirects as well: one that leads to plain HTTP ends the transfer.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMostRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    }
    curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, stall);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, stall);
    // Catches a size the server announces up front; takeBody covers sizes that are unannounced or
    // grow when decompressed.
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // Compressed on the way when the server can: the files are text and shrink well.
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // libcurl does not copy this list, so its owner must outlive the transfer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, takeHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &state);
    if (request.progress) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, showProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Our own reasons come first: after takeBody returns zero, libcurl knows only that writing
    // failed.
    if (state.writeError != 0) {
        return Status::error(std::string("writing: ") + std::strerror(state.writeError));
    }
    if (state.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        // Shifting by 20 turns bytes into whole MiB: 67108864 gives 64.
        return Status::error("larger than " + std::to_string(request.maxBytes >> 20) +
                             " MiB, which no registry file is");
    }
    if (code == CURLE_TOO_MANY_REDIRECTS) {
        return Status::error("more than " + std::to_string(kMostRedirects) + " redirects");
    }
    if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        return Status::error("refused to go on over anything but HTTPS: " +
                             std::string(error[0] != '\0' ? error : curl_easy_strerror(code)));
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return Status::error("the server sent nothing for " + std::to_string(stall) +
                             " seconds: " + error);
    }
    if (code == CURLE_PARTIAL_FILE) {
        return Status::error("the body ended before its end (" + std::to_string(state.bytes) +
                             " bytes came): " + error);
    }
    if (code != CURLE_OK) {
        return Status::error(error[0] != '\0' ? error : curl_easy_strerror(code));
    }
    // Not modified: the known validators go back unchanged, for use in the next request.
    if (status == 304) {
        return Transferred{false, request.known, 0};
    }
    // libcurl counts an HTTP error such as 404 as a finished transfer, and its body has gone to
    // the output by now, so the caller must not use what was written after an error.
    if (status != 200) {
        return Status::error("the server answered HTTP " + std::to_string(status));
    }
    return Transferred{true, std::move(state.validators), state.bytes};
}

}  // namespace update
