// eightgrounds-server: the daily board. Replays every submitted run before
// ranking it, on an SQLite file or a PostgreSQL database.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>
#include <vector>

#include "server/service.h"

namespace {

// The HTTP library listens with a backlog of 5, built into it: a burst of
// clients connecting at once overflows that and their connections are dropped.
// Linux lets listen() be called again on the listening socket to widen it.
void widenBacklog(int port) {
  // The library keeps its listening socket to itself, so the process's descriptors are searched
  // for it, up to 1024 of them at most.
  const int top = static_cast<int>(sysconf(_SC_OPEN_MAX));
  for (int fd = 0; fd < std::min(top, 1024); ++fd) {
    int listening = 0;
    socklen_t len = sizeof listening;
    sockaddr_storage addr{};
    socklen_t alen = sizeof addr;
    // Closed descriptors and plain files make getsockopt() fail, and connected sockets report that
    // they are not listening; all of them are passed over.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &len) != 0 || !listening ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &alen) != 0)
      continue;
    int p = 0;
    // Ports in socket addresses are in network byte order, hence ntohs() before the comparison. A
    // family other than these two leaves p at 0, which matches no bound port.
    if (addr.ss_family == AF_INET) p = ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (addr.ss_family == AF_INET6) p = ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port);
    if (p == port) ::listen(fd, SOMAXCONN);
  }
}

// Returns the exit code as well as printing, so main() can write "return fail(...)" at each point
// of failure.
int fail(const std::string& what) {
  std::cerr << "eightgrounds-server: " << what << '\n';
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace eg::server;
  CLI::App app{"The daily board: verifies runs by replaying them, and ranks them."};
  app.name("eightgrounds-server");
  std::string db, listen = "127.0.0.1:8080";
  ServiceOptions opt;
  bool worker = false;
  int threads = 64, workers = 0;
  app.add_option("--db", db, "An SQLite file, or postgresql://... for a shared database")
      ->required();
  app.add_option("--listen", listen, "HOST:PORT to serve on (port 0: any free port)");
  app.add_option("--site", opt.site, "Folder of the browser game, served at /")
      ->check(CLI::ExistingDirectory);
  app.add_flag("--worker", worker, "Verify queued runs (PostgreSQL) instead of serving HTTP");
  app.add_option("--workers", workers, "Verification threads of a worker (default: one per core)")
      ->check(CLI::Range(1, 1024));
  app.add_flag("--queue", opt.queue,
               "Hand runs to workers through the database (PostgreSQL) instead of verifying here");
  app.add_option("--threads", threads, "HTTP threads")->check(CLI::Range(1, 4096));
  app.add_option("--verifiers", opt.verifiers, "Verifications at once (default: one per core)")
      ->check(CLI::Range(1, 1024));
  app.add_option("--player-rate", opt.tokenPerMinute,
                 "Runs a player may submit per minute (0: no limit)")
      ->check(CLI::Range(0.0, 1e6));
  app.add_option("--address-rate", opt.ipPerMinute,
                 "Runs one address may submit per minute (0: no limit)")
      ->check(CLI::Range(0.0, 1e6));
  app.add_option("--max-replay", opt.maxReplayBytes, "Largest replay accepted, in bytes")
      ->check(CLI::Range(1024, 64 << 20));
  app.add_option("--cpu-seconds", opt.cpuSeconds, "CPU time one verification may take")
      ->check(CLI::Range(0.1, 600.0));
  app.add_flag("--trust-proxy", opt.trustProxy,
               "Take the client's address from X-Forwarded-For (behind a proxy)");
  std::string date;
  app.add_option("--date", date, "Take this day as today (YYYY-MM-DD; for tests)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  // JSON escaping lengthens a replay, as each newline becomes two characters. The body may
  // therefore be twice the replay limit, plus 4096 bytes for the other fields: a limit of 1024
  // gives 6144.
  opt.maxBodyBytes = opt.maxReplayBytes * 2 + 4096;
#ifdef EG_SERVER_IN_PROCESS
  // In this build verifyNow() calls the rules directly, with no child process and no CPU limit.
  opt.isolate = false;
#endif
  // A bucket that cannot hold one whole token would refuse every run, so both bursts are at least
  // 1. An address rate of 1 a minute would otherwise give a burst of 0.5.
  opt.tokenBurst = std::max(1.0, opt.tokenPerMinute);
  opt.ipBurst = std::max(1.0, opt.ipPerMinute / 2);

  // Stop cleanly on TERM and INT: a thread of its own waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // Has to happen before any thread starts, because threads inherit the mask. A thread with these
  // signals unblocked could receive one and end the process before sigwait() sees it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);

  try {
    GameRules rules = gameRules();
    if (!date.empty()) {
      // Asking the rules here turns a bad date into a failure at startup rather than one on each
      // request.
      if (!rules.day(date)) return fail("--date: '" + date + "' is not a date (YYYY-MM-DD)");
      opt.today = date;
    }
    auto store = openStore(db);
    if ((worker || opt.queue) && !store->hasQueue())
      return fail("--worker and --queue need a PostgreSQL database");
    // The service holds a reference to the store, so the store is created first and destroyed
    // last.
    Service service(*store, rules, opt);

    if (worker) {
      std::atomic<bool> stop{false};
      const int n = workers > 0
                        ? workers
                        : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
      std::vector<std::thread> pool;
      // The threads use store, service and stop by reference, so they must be joined before this
      // block ends.
      for (int i = 0; i < n; ++i) pool.emplace_back([&] { runWorker(*store, service, stop); });
      std::cout << "eightgrounds-server: verifying queued runs on " << n << " threads" << std::endl;
      int sig = 0;
      sigwait(&stopSignals, &sig);
      // Workers look at this flag between runs, so join() waits for the runs in hand to finish.
      stop = true;
      for (auto& t : pool) t.join();
      return 0;
    }

    // Splitting at the last colon leaves a host that contains colons of its own whole.
    const auto colon = listen.rfind(':');
    if (colon == std::string::npos) return fail("--listen: HOST:PORT expected");
    const std::string host = listen.substr(0, colon);
    int port = 0;
    try {
      port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
      return fail("--listen: the port is not a number");
    }
    httplib::Server http;
    // The server takes ownership of the pool. submit() holds its HTTP thread while a run is
    // verified or waited for, so this number also bounds how many submissions can be in progress
    // at once.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    service.routes(http);
    if (port == 0)
      port = http.bind_to_any_port(host);
    else if (!http.bind_to_port(host, port))
      port = -1;
    // Either way of binding reports failure as -1 here; with port 0 the port is now the one the
    // system picked, which is what gets printed below.
    if (port <= 0) return fail("cannot listen on " + listen);
    // Comes after the bind, which creates the socket, and before the loop that accepts
    // connections.
    widenBacklog(port);
    std::atomic<bool> stopping{false};
    std::thread stopper([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      // Set before stop(), so that when listen_after_bind() returns, the main thread can tell a
      // requested stop from a failure.
      stopping = true;
      http.stop();
    });
    std::cout << "eightgrounds-server: " << store->engine() << ", listening on http://" << host
              << ':' << port << std::endl;
    const bool served = http.listen_after_bind();
    if (!stopping) kill(getpid(), SIGTERM);  // lets the waiting thread end
    stopper.join();
    // A stop that was asked for counts as success, whatever the listen call returned.
    return served || stopping ? 0 : fail("the server stopped: cannot accept connections");
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
