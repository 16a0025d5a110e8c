#pragma once
// The board client's transport (HTTP and HTTPS) lives in a module of its own,
// eightgrounds_net.so beside the game, opened the first time a request is
// made. A game with no board server set never loads it, nor the TLS
// libraries it pulls in: several megabytes of every window's memory.
//
// The interface is plain C so that the module and the game need share
// nothing but this header.
#include <cstddef>
#include <string>

extern "C" {

// Called with each piece of an answer's body as it arrives; returning 0
// stops reading (the answer is then a failed request).
typedef int (*EgNetSink)(void* context, const char* data, std::size_t size);

struct EgNetRequest {
  const char* method;  // "GET" or "POST"
  const char* path;    // with any query
  const char* body;    // sent as JSON when bodySize > 0
  std::size_t bodySize;
  EgNetSink sink;
  void* context;
};

struct EgNetApi {
  int version;  // kEgNetApiVersion
  // A client for one origin (scheme://host:port) with its time limits, or
  // null when it cannot be made. Redirects are never followed.
  void* (*open)(const char* origin, int connectSeconds, int readSeconds);
  // Sends one request: the HTTP status, or 0 with `error` (NUL-ended, at
  // most errorSize bytes) saying why there was no answer.
  int (*send)(void* client, const EgNetRequest* request, char* error, std::size_t errorSize);
  // Cuts a request under way short; safe from any thread while send runs.
  void (*stop)(void* client);
  void (*close)(void* client);
};

// The module's one entry point.
const EgNetApi* eg_net_api(void);
}

namespace eg {

inline constexpr int kEgNetApiVersion = 1;
inline constexpr const char* kNetModuleName = "eightgrounds_net.so";

// The module beside the running program, opened once and kept for the
// program's life; null with `error` saying why when it cannot be.
const EgNetApi* netModule(std::string& error);
// The module in `file` (the tests' own build folder); the same rules.
const EgNetApi* netModuleAt(const std::string& file, std::string& error);

}  // namespace eg
