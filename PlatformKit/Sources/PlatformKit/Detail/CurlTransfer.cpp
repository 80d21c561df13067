/*
 * Carries one HTTP request through a curl easy handle and reports its outcome to one completion.
 * prepare() must succeed before the handle runs; it gives curl pointers to this object, its header
 * lists and the request body, so these must stay in place until the handle is cleaned up. While
 * curl runs, the static callbacks collect headers and body, and set a flag before they abort,
 * because curl's own code does not tell the reason. finish() and errorFor() read those flags to
 * choose between a response and an error, and whichever of finish() and fail() comes first uses up
 * the completion.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <exception>
#include <memory>

#include <PlatformKit/Detail/CurlTransfer.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::Detail {
namespace {

PlatformError httpError(HttpClient::ErrorCode code, std::string message) {
  return PlatformError{std::string(HttpClient::errorDomain), code, std::move(message), nullptr};
}

// curl treats 0 as "no limit", so a zero or negative time-out still has to expire.
long milliseconds(Clock::Duration duration) {
  const auto count = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  return static_cast<long>(std::clamp<std::int64_t>(count, 1, 24LL * 3600 * 1000));
}

// The token rule of HTTP for methods and header names: visible ASCII without separators. It rules
// out spaces, colons and line breaks, which would change how the request line or header is read.
bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F &&
           std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
  });
}

// The length 3 is given because the literal contains a NUL, at which the view would otherwise end.
// A line break in a value would start another header, and a NUL would cut the line short at
// c_str().
bool breaksHeaderLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

CurlTransfer::CurlTransfer(HttpRequest request, HttpClient::Completion completion)
    : request_(std::move(request)), completion_(std::move(completion)) {}

CurlTransfer::~CurlTransfer() {
  // Goes first, so that a stop request no longer reaches a transfer being torn down.
  stopCallback_.reset();
  if (handle_ != nullptr) {
    // Cleaned up before the lists are freed, since curl keeps pointers to them instead of copies.
    curl_easy_cleanup(handle_);
  }
  curl_slist_free_all(headerList_);
  curl_slist_free_all(connectToList_);
}

void CurlTransfer::watch(const CancellationToken& token, std::function<void()> onStop) {
  if (token.stop_possible()) {
    stopCallback_.emplace(token, std::move(onStop));
  }
}

// On failure it returns the error without calling the completion, and whatever was already
// allocated is left to the destructor.
Status CurlTransfer::prepare(const HttpClient::Options& options) {
  if (!isToken(request_.method)) {
    return Unexpected(httpError(HttpClient::invalidRequest, "invalid method"));
  }
  for (const auto& [name, value] : request_.headers) {
    if (!isToken(name) || breaksHeaderLine(value)) {
      return Unexpected(httpError(HttpClient::invalidRequest, "invalid header " + name));
    }
    // "Name;" is curl's way of sending a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    // A failed append returns null and leaves the old list intact, so headerList_ is replaced only
    // after the check; otherwise the old list would leak.
    curl_slist* extended = curl_slist_append(headerList_, line.c_str());
    if (extended == nullptr) {
      return Unexpected(httpError(HttpClient::transportFailed, "out of memory"));
    }
    headerList_ = extended;
  }
  handle_ = curl_easy_init();
  if (handle_ == nullptr) {
    return Unexpected(httpError(HttpClient::transportFailed, "cannot create a transfer"));
  }
  CURL* h = handle_;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer_);
  // Keeps curl from using signals for its time-outs, which does not suit a process with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_setopt(h, CURLOPT_URL, request_.url.c_str()) != CURLE_OK ||
      curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) {
    return Unexpected(httpError(HttpClient::invalidRequest, "unusable URL " + request_.url));
  }
  // A request made over https never continues in the clear.
  const bool secure = request_.url.size() >= 8 &&
                      std::equal(request_.url.begin(), request_.url.begin() + 8, "https://",
                                 [](char left, char right) {
                                   return std::tolower(static_cast<unsigned char>(left)) == right;
                                 });
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request_.followRedirects ? 1L : 0L);
  // curl reads -1 as unlimited, so negative values become 0, with which the first redirect to
  // follow fails as tooManyRedirects.
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(std::max(request_.maximumRedirects, 0)));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.certificateAuthorityFile) {
    curl_easy_setopt(h, CURLOPT_CAINFO, options.certificateAuthorityFile->c_str());
  }
  for (const std::string& entry : options.connectTo) {
    curl_slist* extended = curl_slist_append(connectToList_, entry.c_str());
    if (extended == nullptr) {
      return Unexpected(httpError(HttpClient::transportFailed, "out of memory"));
    }
    connectToList_ = extended;
  }
  if (connectToList_ != nullptr) {
    curl_easy_setopt(h, CURLOPT_CONNECT_TO, connectToList_);
  }
  // 0 switches curl's limit off, and only withoutTotalTimeout gets there, because milliseconds()
  // returns at least 1.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS,
                   request_.withoutTotalTimeout
                       ? 0L
                       : milliseconds(request_.timeout.value_or(options.defaultTimeout)));
  if (request_.idleTimeout) {
    // Starts the idle clock now, so time spent connecting without any data counts as idle too.
    noteActivity();
    // curl leaves the progress callback off by default; without this line the idle time-out would
    // not be checked.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::reportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  }
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   milliseconds(request_.connectTimeout.value_or(options.defaultConnectTimeout)));
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList_);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &CurlTransfer::receiveHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &CurlTransfer::receiveBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
  if (request_.maximumBodyBytes) {
    // Lets curl refuse a response by its announced length, before any body arrives. receiveBody
    // counts the bytes as well, for responses that announce none and for a limit of 0, which curl
    // takes as no limit.
    curl_easy_setopt(
        h, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(*request_.maximumBodyBytes, INT64_MAX)));
  }

  const bool withoutBody = request_.method == "GET" || request_.method == "HEAD";
  if (request_.method == "HEAD") {
    // Comes first, so a body set on a HEAD request is not sent.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (!request_.body.empty() || !withoutBody) {
    // Also reached by other methods with an empty body, which then send a length of 0. The size is
    // set explicitly because the body may contain NUL bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    // curl does not copy this data, so request_.body must not change during the transfer.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request_.body.data());
  }
  if (request_.method != "GET" && request_.method != "HEAD" && request_.method != "POST") {
    // POSTFIELDS turns the request into a POST; this replaces the method word, so PUT with a body
    // goes out as PUT.
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
  } else if (request_.method == "GET" && !request_.body.empty()) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "GET");
  }
  return {};
}

// curl passes one complete header line per call. Any return value other than the line's length
// aborts the transfer with CURLE_WRITE_ERROR.
std::size_t CurlTransfer::receiveHeader(char* data, std::size_t size, std::size_t count,
                                        void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  transfer.noteActivity();
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a redirect or an interim reply): only the last one counts.
    transfer.response_.headers.clear();
    const auto space = line.find(' ');
    transfer.headerStatus_ = 0;
    // Needs three characters after the space: in "HTTP/1.1 301 Moved" the space is at 8 and the
    // digits at 9 to 11. A line without them leaves the status 0, which is not a redirect.
    if (space != std::string_view::npos && line.size() >= space + 4) {
      std::from_chars(line.data() + space + 1, line.data() + space + 4, transfer.headerStatus_);
    }
  } else if (KernelText::trimmed(line).empty()) {
    // The blank line ends the headers, so Location is known by now if there is one, and curl has
    // not yet gone to the next URL.
    if (!transfer.mayContinueAfterHeaders()) {
      transfer.redirectRefused_ = true;
      return 0;
    }
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.response_.headers.emplace_back(
        std::string(KernelText::trimmed(line.substr(0, colon))),
        std::string(KernelText::trimmed(line.substr(colon + 1))));
  }
  return size * count;
}

// Asks redirectPolicy about the next URL. True also covers the cases with nothing to ask: no
// redirect status, redirects not followed, no policy or no Location.
bool CurlTransfer::mayContinueAfterHeaders() {
  const int status = headerStatus_;
  const bool redirect =
      status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  if (!redirect || !request_.followRedirects || !request_.redirectPolicy) {
    return true;
  }
  const auto location = response_.header("Location");
  if (!location) {
    return true;
  }
  char* effective = nullptr;
  curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective);
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
  char* resolved = nullptr;
  // A Location that cannot be resolved is not followed.
  if (!url || effective == nullptr ||
      curl_url_set(url.get(), CURLUPART_URL, effective, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, location->c_str(), 0) != CURLUE_OK ||
      curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK || resolved == nullptr) {
    return false;
  }
  const std::string next(resolved);
  // Freed before the policy runs, so an exception from it leaks nothing.
  curl_free(resolved);
  try {
    return request_.redirectPolicy(next);
  } catch (...) {
    return false;  // an exception must not unwind through curl
  }
}

std::size_t CurlTransfer::receiveBody(char* data, std::size_t size, std::size_t count, void* self) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  const std::size_t length = size * count;
  transfer.noteActivity();
  // Counted before the check, so a chunk that crosses the limit is not delivered even in part. A
  // body of exactly the limit passes.
  transfer.bodyBytes_ += length;
  if (transfer.request_.maximumBodyBytes &&
      transfer.bodyBytes_ > *transfer.request_.maximumBodyBytes) {
    transfer.bodyTooLarge_ = true;
    return CURL_WRITEFUNC_ERROR;
  }
  // Asked once, with the first chunk that arrives; a response without a body does not get here.
  if (!transfer.bodyStarted_ && transfer.request_.onResponseStart) {
    transfer.bodyStarted_ = true;
    long status = 0;
    curl_easy_getinfo(transfer.handle_, CURLINFO_RESPONSE_CODE, &status);
    bool wanted = false;
    try {
      wanted = transfer.request_.onResponseStart(static_cast<int>(status));
    } catch (...) {
      wanted = false;  // an exception must not unwind through curl
    }
    if (!wanted) {
      transfer.abortedByReceiver_ = true;
      return CURL_WRITEFUNC_ERROR;
    }
  }
  if (transfer.request_.onBodyChunk) {
    bool wanted = false;
    try {
      wanted = transfer.request_.onBodyChunk(std::string_view(data, length));
    } catch (...) {
      wanted = false;  // an exception must not unwind through curl
    }
    // The flag is read after the receiver returns, so a cancellation made during its call takes
    // effect with this chunk.
    if (!wanted || transfer.cancelRequested_) {
      transfer.abortedByReceiver_ = true;
      return CURL_WRITEFUNC_ERROR;
    }
    return length;
  }
  // Reached only without onBodyChunk; with it, the completion receives a response whose body is
  // empty.
  transfer.response_.body.append(data, length);
  return length;
}

// Curl calls this at least once a second while the transfer runs, which bounds how late an idle
// time-out is noticed.
int CurlTransfer::reportProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t,
                                 curl_off_t uploaded) {
  auto& transfer = *static_cast<CurlTransfer*>(self);
  // Bytes in both directions count, so a long upload is not taken for an idle connection.
  if (downloaded + uploaded != transfer.lastTransferred_) {
    transfer.lastTransferred_ = downloaded + uploaded;
    transfer.noteActivity();
    return 0;
  }
  // idleTimeout can be read unchecked, because prepare() registers this callback only when it is
  // set.
  if (std::chrono::steady_clock::now() - transfer.lastActivity_ >= *transfer.request_.idleTimeout) {
    transfer.idleTimedOut_ = true;
    // A value other than 0 makes curl stop with CURLE_ABORTED_BY_CALLBACK, which errorFor turns
    // into timedOut through the flag.
    return 1;
  }
  return 0;
}

PlatformError CurlTransfer::errorFor(CURLcode code) const {
  // The buffer holds curl's detailed message when there is one; otherwise the general text for the
  // code is used.
  std::string message =
      errorBuffer_[0] != '\0' ? std::string(errorBuffer_) : std::string(curl_easy_strerror(code));
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return httpError(HttpClient::invalidRequest, std::move(message));
    case CURLE_OPERATION_TIMEDOUT:
      return httpError(HttpClient::timedOut, std::move(message));
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return httpError(HttpClient::cannotConnect, std::move(message));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return httpError(HttpClient::secureConnectionFailed, std::move(message));
    case CURLE_ABORTED_BY_CALLBACK:
      if (idleTimedOut_) {
        return httpError(HttpClient::timedOut, "no data arrived within the idle time-out");
      }
      return httpError(HttpClient::transportFailed, std::move(message));
    case CURLE_TOO_MANY_REDIRECTS:
      return httpError(HttpClient::tooManyRedirects, std::move(message));
    case CURLE_FILESIZE_EXCEEDED:
      return httpError(HttpClient::responseTooLarge, std::move(message));
    case CURLE_WRITE_ERROR:
      // One curl code covers every abort from the write callbacks, so the flags decide. A refused
      // redirect has the same code, but finish() handles it before this is called.
      if (bodyTooLarge_) {
        return httpError(HttpClient::responseTooLarge, "the response body exceeds its limit");
      }
      if (abortedByReceiver_) {
        return httpError(HttpClient::cancelled, "cancelled by the receiver");
      }
      return httpError(HttpClient::transportFailed, std::move(message));
    default:
      return httpError(HttpClient::transportFailed, std::move(message));
  }
}

// Answers such as 404 arrive here as CURLE_OK and are passed on as responses, not errors.
void CurlTransfer::finish(CURLcode code) {
  // Must be tested before the general failure below, which would report the refusal as
  // transportFailed.
  if (code != CURLE_OK && redirectRefused_) {
    // The refused redirect's answer is the response.
    response_.statusCode = headerStatus_;
    char* effective = nullptr;
    curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective);
    response_.url = effective != nullptr ? effective : request_.url;
    // Emptied before the call, so a further finish() or fail(), even from inside the completion,
    // does nothing.
    if (auto completion = std::exchange(completion_, nullptr)) {
      completion(std::move(response_));
    }
    return;
  }
  if (code != CURLE_OK) {
    fail(errorFor(code));
    return;
  }
  long status = 0;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
  response_.statusCode = static_cast<int>(status);
  char* effective = nullptr;
  if (curl_easy_getinfo(handle_, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK &&
      effective != nullptr) {
    response_.url = effective;
  } else {
    response_.url = request_.url;
  }
  if (auto completion = std::exchange(completion_, nullptr)) {
    completion(std::move(response_));
  }
}

// Delivers an error unless a result has already been given, in which case the error is dropped.
void CurlTransfer::fail(PlatformError error) {
  if (auto completion = std::exchange(completion_, nullptr)) {
    completion(Unexpected(std::move(error)));
  }
}

}  // namespace corvane::Detail
