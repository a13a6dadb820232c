/*
 * Runs a small HTTPS server in Python as a child process and reads what it saw from a pipe, one
 * JSON object per line. The first line carries the port the system chose, and the constructor
 * waits for it; later lines are requests or failed handshakes, which next() hands out in order. A
 * request is reported before its response is written, so a client that has its answer can expect
 * the event to be in the pipe already.
 */
#include "tests/support/PythonHttpsPeer.h"

#include "platform/foundation/Value.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace support {

namespace {

// argv: certificate, key, answer status, content type, body. Events go to descriptor 3 as JSON lines.
const char* const kPythonHttpsPeerScript = R"PY(
import http.server, json, os, ssl, sys, urllib.parse

events = os.fdopen(3, "w", buffering=1)
def report(event):
    events.write(json.dumps(event) + "\n")

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])

class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        target = urllib.parse.urlsplit(self.path)
        report({"method": self.command, "path": target.path,
                "form": urllib.parse.parse_qs(body, keep_blank_values=True),
                "query": urllib.parse.parse_qs(target.query, keep_blank_values=True)})
        answer = sys.argv[5].encode("utf-8")
        self.send_response(int(sys.argv[3]))
        self.send_header("Content-Type", sys.argv[4])
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)
    do_GET = answer
    do_POST = answer
    def log_message(self, *args):
        pass

class Server(http.server.HTTPServer):
    def get_request(self):
        plain, address = self.socket.accept()
        try:
            return context.wrap_socket(plain, server_side=True), address
        except (ssl.SSLError, OSError) as error:
            plain.close()
            report({"rejected": str(error)})
            raise OSError("handshake failed")

server = Server(("127.0.0.1", 0), Handler)
report({"port": server.server_address[1]})
server.serve_forever()
)PY";

}  // namespace

PythonHttpsPeer::PythonHttpsPeer(const TestAuthority::Issued& certificate) : PythonHttpsPeer(certificate, Answer{}) {}

PythonHttpsPeer::PythonHttpsPeer(const TestAuthority::Issued& certificate, const Answer& answer) {
    int pipeEnds[2];
    // Close-on-exec keeps both ends from leaking into other programs the test starts; the child
    // gets the write end as descriptor 3 through the mapping below.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the HTTPS peer");
    }
    m_events = pipeEnds[0];
    try {
        m_process = std::make_unique<BackgroundProcess>(
            std::vector<std::string>{"python3", "-c", kPythonHttpsPeerScript, certificate.certificateFile.string(),
                                     certificate.keyFile.string(), std::to_string(answer.status), answer.contentType,
                                     answer.body},
            std::vector<std::pair<int, int>>{{pipeEnds[1], 3}});
    } catch (...) {
        close(pipeEnds[1]);
        close(m_events);
        throw;
    }
    // The child must hold the only write end: with this one open, read() would never report the
    // end of the stream when the peer dies.
    close(pipeEnds[1]);
    // Leaves Python 20 s to start, load the certificate and bind.
    const auto line = readLine(20.0);
    const auto event = line ? plat::parseJson(*line) : std::nullopt;
    if (!event || !(*event)["port"].isIntegral()) {
        throw std::runtime_error("the HTTPS peer did not start");
    }
    m_port = static_cast<uint16_t>((*event)["port"].asUInt());
}

PythonHttpsPeer::~PythonHttpsPeer() {
    // The peer goes first, so it never writes to a pipe without a reader.
    m_process.reset();
    close(m_events);
}

// Gives nothing when the time runs out, when the peer is gone or when the line is no JSON object.
std::optional<PythonHttpsPeer::Event> PythonHttpsPeer::next(double realSeconds) {
    const auto line = readLine(realSeconds);
    const auto json = line ? plat::parseJson(*line) : std::nullopt;
    if (!json || !json->isObject()) {
        return std::nullopt;
    }
    Event event;
    // A rejected handshake carries no other member; the missing ones read as null below, which
    // gives empty strings and no fields.
    event.rejected = json->isMember("rejected");
    event.method = (*json)["method"].asString();
    event.path = (*json)["path"].asString();
    // The script sends a list for each name, since a name may repeat: "a=1&a=2&b=" arrives as a:
    // ["1", "2"] and b: [""], and the order of the values is kept.
    for (auto [member, fields] : {std::pair{"form", &event.form}, std::pair{"query", &event.query}}) {
        const auto& parsed = (*json)[member];
        for (const auto& name : parsed.getMemberNames()) {
            for (const auto& value : parsed[name]) {
                (*fields)[name].push_back(value.asString());
            }
        }
    }
    return event;
}

// Bytes after the returned line stay in m_buffer for the next call, because one read may bring
// several events or part of one.
std::optional<std::string> PythonHttpsPeer::readLine(double realSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    for (;;) {
        if (const size_t end = m_buffer.find('\n'); end != std::string::npos) {
            std::string line = m_buffer.substr(0, end);
            // With "A\nB" in the buffer, "A" is returned and "B" waits for its line end.
            m_buffer.erase(0, end + 1);
            return line;
        }
        // One look even when no time is left.
        const auto left = std::max<long>(
            0,
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        pollfd readable{m_events, POLLIN, 0};
        if (poll(&readable, 1, static_cast<int>(left)) <= 0) {
            // A timeout or an interrupted poll() goes round again with the time recomputed; only a
            // look made with no time left ends the wait.
            if (left == 0) {
                return std::nullopt;
            }
            continue;
        }
        char chunk[4096];
        const ssize_t got = read(m_events, chunk, sizeof chunk);
        // An unfinished line still in the buffer is not returned.
        if (got <= 0) {
            return std::nullopt;  // the peer is gone
        }
        m_buffer.append(chunk, static_cast<size_t>(got));
    }
}

}  // namespace support
