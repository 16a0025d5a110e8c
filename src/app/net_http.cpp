// The board client's transport, built into eightgrounds_net.so (see
// net_module.h): cpp-httplib with OpenSSL, one client per request.
#include <httplib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/net_module.h"

namespace {

// Cuts the text to size - 1 bytes to leave room for the NUL: a buffer of 4 gets "abc" from "abcd".
// A null or zero-size buffer is left alone.
void copyError(const std::string& text, char* error, std::size_t size) {
  if (!error || size == 0) return;
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

// A C caller cannot take an exception, so a throw ends as null, like an invalid origin. The
// unique_ptr frees the client on the early return; release() hands it to the caller, who must give
// it back through closeClient.
void* openClient(const char* origin, int connectSeconds, int readSeconds) {
  try {
    auto cli = std::make_unique<httplib::Client>(origin);
    if (!cli->is_valid()) return nullptr;
    cli->set_connection_timeout(connectSeconds, 0);
    cli->set_read_timeout(readSeconds, 0);
    cli->set_write_timeout(readSeconds, 0);
    cli->set_follow_location(false);
    return cli.release();
  } catch (...) {
    return nullptr;
  }
}

int send(void* client, const EgNetRequest* r, char* error, std::size_t errorSize) {
  try {
    auto& cli = *static_cast<httplib::Client*>(client);
    httplib::Request req;
    req.method = r->method;
    req.path = r->path;
    req.set_header("Accept", "application/json");
    if (r->bodySize > 0) {
      req.body.assign(r->body, r->bodySize);
      req.set_header("Content-Type", "application/json");
    }
    // With a receiver set, httplib passes the body on in pieces instead of filling res.body. A
    // sink returning 0 cancels the read, so cli.send fails and this returns 0.
    req.content_receiver = [r](const char* data, std::size_t n, std::uint64_t, std::uint64_t) {
      return r->sink(r->context, data, n) != 0;
    };
    httplib::Response res;
    httplib::Error err = httplib::Error::Success;
    if (!cli.send(req, res, err)) {
      copyError(httplib::to_string(err), error, errorSize);
      return 0;
    }
    // An HTTP error such as 404 is still an answer: its status is returned and the error buffer
    // stays untouched.
    return res.status > 0 ? res.status : 0;
  } catch (const std::exception& e) {
    copyError(e.what(), error, errorSize);
    return 0;
  }
}

void stop(void* client) { static_cast<httplib::Client*>(client)->stop(); }

void closeClient(void* client) { delete static_cast<httplib::Client*>(client); }

constexpr EgNetApi kApi{eg::kEgNetApiVersion, openClient, send, stop, closeClient};

}  // namespace

extern "C" __attribute__((visibility("default"))) const EgNetApi* eg_net_api(void) { return &kApi; }
