// Cached hits of the web-page proxy next to a plain data response of the same bytes from the
// platform HTTP server, both under `ab -n 5000 -c 32` on loopback in the same run. Reports
// requests per second and the 99th-percentile latency in ms of each (bench/js_proxy_vs_plain.sh).

#include "app/documents/JsHttpServer.h"
#include "platform/foundation/URL.h"
#include "platform/http/HttpServer.h"
#include "tests/support/Bytes.h"
#include "tests/support/Subprocess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

namespace {

constexpr size_t kPageSize = 64 * 1024;

class PlainPage : public plat::http::HttpConnection {
public:
    std::shared_ptr<plat::http::HttpResponse> responseFor(const std::string&, const std::string&) override {
        static const plat::Data page = support::randomBytes(kPageSize, 11);
        return plat::http::HttpResponse::data(page);
    }
};

struct Servers {
    Servers() {
        plain->setBindAddress("127.0.0.1");
        if (plain->start()) {
            std::abort();
        }
        proxy->start();
        std::string origin = "http://127.0.0.1:" + std::to_string(plain->listeningPort()) + "/page.html";
        proxyURL = "http://127.0.0.1:" + std::to_string(proxy->listeningPort()) +
                   "/?url=" + plat::URL::percentEscape(origin, plat::URL::kUnreservedCharacters);
        plainURL = origin;
        // Keeps the page for an hour: every request of the run is a cached hit.
        support::runProcess({"curl", "-s", "-o", "/dev/null", proxyURL + "&zk_cached_expired=3600"});
    }
    std::shared_ptr<plat::http::HttpServer> plain =
        plat::http::HttpServer::create([] { return std::make_shared<PlainPage>(); });
    std::shared_ptr<JsHttpServer> proxy = JsHttpServer::create();
    std::string proxyURL;
    std::string plainURL;
};

Servers& servers() {
    static Servers made;
    return made;
}

double abFigure(const std::string& out, const std::string& pattern) {
    std::smatch found;
    return std::regex_search(out, found, std::regex(pattern)) ? std::stod(found[1]) : 0.0;
}

void runAb(benchmark::State& state, const std::string& url) {
    support::ProcessResult result;
    for (auto _ : state) {
        result = support::runProcess({"ab", "-q", "-n", "5000", "-c", "32", url});
    }
    if (result.exitCode != 0 || result.out.find("Non-2xx responses") != std::string::npos) {
        state.SkipWithError(("ab failed: " + result.err).c_str());
        return;
    }
    state.counters["requests_per_s"] = abFigure(result.out, R"(Requests per second:\s+([0-9.]+))");
    state.counters["p99_ms"] = abFigure(result.out, R"(\n\s+99%\s+([0-9]+))");
    state.counters["failed"] = abFigure(result.out, R"(Failed requests:\s+([0-9]+))");
}

void ProxyCachedHit(benchmark::State& state) {
    runAb(state, servers().proxyURL);
}

void PlainDataResponse(benchmark::State& state) {
    runAb(state, servers().plainURL);
}

BENCHMARK(ProxyCachedHit)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDataResponse)->Iterations(1)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
