/*
 * Drives an OpenSSL connection by hand: bytes from the socket go into m_in, drive() lets the
 * handshake or SSL_read consume them, and flush() sends what OpenSSL left in m_out. Reading
 * alternates between a record's header and its body, and the callback of one read asks for the
 * next. The public class forwards to Impl, which the socket refers to weakly and which is cut from
 * its owner when the stream is destroyed. close() and fail() both set m_ended, so the end is
 * reported at most once.
 */
#include "platform/services/cast/TlsStream.h"

#include "platform/net/SocketError.h"
#include "platform/net/TcpSocket.h"
#include "platform/services/cast/CastError.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <vector>

namespace plat::cast {

namespace {

// The tags come back in socketDidRead and tell it which half of a record has arrived.
constexpr long kHeaderTag = 1;
constexpr long kBodyTag = 2;
// One byte of content type, two of version and two of length.
constexpr size_t kRecordHeader = 5;
// A record body is at most 2^14 bytes of plaintext plus its expansion.
constexpr size_t kMaxRecordBody = 16384 + 2048;

// Takes the oldest queued error and clears the rest: SSL_get_error looks at the same queue, so a
// leftover entry would make a later, harmless result look like a failure.
std::string opensslText() {
    unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return "TLS failure";
    }
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    return text;
}

}  // namespace

// Has to be owned by a shared_ptr, since weak_from_this() is what the socket gets as its delegate.
class TlsStream::Impl : public net::TcpSocketDelegate, public std::enable_shared_from_this<Impl> {
public:
    Impl(TlsStream* owner, std::weak_ptr<TlsStreamDelegate> delegate, DispatchQueue queue)
        : m_owner(owner), m_delegate(std::move(delegate)), m_queue(std::move(queue)) {}

    // SSL_free releases the two memory buffers as well, so they are not freed here. Either pointer
    // is null when setUp() stopped early.
    ~Impl() override {
        if (m_ssl) {
            SSL_free(m_ssl);
        }
        if (m_context) {
            SSL_CTX_free(m_context);
        }
    }

    // On an error, whatever was created so far stays in the members for the destructor, and m_ssl
    // may still be null.
    std::optional<Error> setUp(bool server, const std::string& certificatePem, const std::string& keyPem) {
        m_context = SSL_CTX_new(server ? TLS_server_method() : TLS_client_method());
        if (!m_context) {
            return castError(CastErrorCode::Tls, opensslText());
        }
        // A peer that offers nothing above TLS 1.1 fails the handshake.
        SSL_CTX_set_min_proto_version(m_context, TLS1_2_VERSION);
        if (server) {
            if (auto error = useIdentity(certificatePem, keyPem)) {
                return error;
            }
        } else {
            // Cast devices present self-signed certificates: there is no authority to check them against.
            SSL_CTX_set_verify(m_context, SSL_VERIFY_NONE, nullptr);
        }
        m_ssl = SSL_new(m_context);
        if (!m_ssl) {
            return castError(CastErrorCode::Tls, opensslText());
        }
        // The SSL object owns both memory buffers.
        m_in = BIO_new(BIO_s_mem());
        m_out = BIO_new(BIO_s_mem());
        SSL_set_bio(m_ssl, m_in, m_out);
        // SSL_do_handshake needs the role to be set beforehand; drive() then runs the same code
        // for both sides.
        if (server) {
            SSL_set_accept_state(m_ssl);
        } else {
            SSL_set_connect_state(m_ssl);
        }
        return std::nullopt;
    }

    // Nothing is read yet: the first read is asked for by serve(), on the queue.
    void start(std::shared_ptr<net::TcpSocket> socket) {
        m_socket = std::move(socket);
        m_socket->setDelegate(weak_from_this(), m_queue);
    }

    std::optional<Error> connect(const std::string& host, uint16_t port, double timeout) {
        m_socket = net::TcpSocket::create(weak_from_this(), m_queue);
        return m_socket->connect(host, port, timeout);
    }

    // Runs the handshake on an accepted connection (the client speaks first).
    void serve() { readHeader(); }

    void write(const Data& plaintext) {
        if (m_ended || plaintext.empty()) {
            return;
        }
        // Plaintext can't be encrypted before the keys are agreed, so it waits here until drive()
        // finishes the handshake.
        if (!m_handshaken) {
            m_pendingWrites.push_back(plaintext);
            return;
        }
        // The memory buffer grows as needed, so the whole plaintext is taken in one call and no
        // retry is needed.
        if (SSL_write(m_ssl, plaintext.data(), int(plaintext.size())) <= 0) {
            fail(castError(CastErrorCode::Tls, opensslText()));
            return;
        }
        flush();
    }

    void close() {
        if (m_ended) {
            return;
        }
        // Set before the socket is touched, so that a disconnect callback caused by our own
        // disconnect() returns early and sends no second report.
        m_ended = true;
        if (m_handshaken) {
            // The peer learns that the stream ends here rather than being cut short; its own
            // close_notify is not waited for. The socket's close lets the alert leave first.
            SSL_shutdown(m_ssl);
            ERR_clear_error();
            flush();
        }
        if (m_socket) {
            m_socket->disconnect();
        }
        report([](TlsStreamDelegate& delegate, TlsStream& owner) {
            delegate.tlsStreamDidDisconnect(owner, std::nullopt);
        });
    }

    bool isConnected() const { return m_handshaken && !m_ended; }
    std::string peerHost() const { return m_socket ? m_socket->connectedHost() : std::string(); }

    // From here on report() does nothing, even if Impl outlives its stream.
    void detach() { m_owner = nullptr; }

    // With m_in still empty, drive() produces the client's first handshake message and flushes it;
    // the header read then waits for the server's reply.
    void socketDidConnect(net::TcpSocket&, const std::string&, uint16_t) override {
        drive();
        readHeader();
    }

    void socketDidRead(net::TcpSocket&, const Data& data, long tag) override {
        if (m_ended) {
            return;
        }
        if (tag == kHeaderTag) {
            // The length is big-endian: 0x01 and 0x2c give 1 * 256 + 44 = 300 body bytes to read.
            size_t length = size_t(data[3]) << 8 | data[4];
            if (length == 0 || length > kMaxRecordBody) {
                fail(castError(CastErrorCode::Tls, "not a TLS record"));
                return;
            }
            // The header is kept because OpenSSL has to be given the complete record, not just its
            // body.
            m_record = data;
            m_socket->readToLength(length, net::TcpSocket::kNoTimeout, kBodyTag);
            return;
        }
        m_record.insert(m_record.end(), data.begin(), data.end());
        BIO_write(m_in, m_record.data(), int(m_record.size()));
        m_record.clear();
        drive();
        // drive() may have ended the stream, through a failure or a delegate that called close();
        // no further read is wanted then.
        if (!m_ended) {
            readHeader();
        }
    }

    // Gets past the check only when the connection ended without close() or fail(), for instance
    // when the peer drops TCP without a close_notify. The socket's own error, if there is one,
    // replaces the general reason.
    void socketDidDisconnect(net::TcpSocket&, const std::optional<Error>& error) override {
        if (m_ended) {
            return;
        }
        Error reason = castError(CastErrorCode::Network, "connection ended");
        if (error) {
            reason = *error;
        }
        fail(reason);
    }

    // Ends the stream with a reason. Unlike close() it sends no close_notify, and it may run
    // before there is a socket.
    void fail(const Error& error) {
        if (m_ended) {
            return;
        }
        m_ended = true;
        if (m_socket) {
            m_socket->disconnect();
        }
        report([&](TlsStreamDelegate& delegate, TlsStream& owner) { delegate.tlsStreamDidDisconnect(owner, error); });
    }

private:
    using Call = std::function<void(TlsStreamDelegate&, TlsStream&)>;

    // Reads one certificate and one key; further certificates in the PEM text are not loaded.
    std::optional<Error> useIdentity(const std::string& certificatePem, const std::string& keyPem) {
        BIO* certificateBio = BIO_new_mem_buf(certificatePem.data(), int(certificatePem.size()));
        X509* certificate = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
        BIO_free(certificateBio);
        BIO* keyBio = BIO_new_mem_buf(keyPem.data(), int(keyPem.size()));
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        BIO_free(keyBio);
        // The certificate goes in first, so OpenSSL also refuses a key that does not belong to it.
        // The context takes its own references, which is why both objects are freed below whatever
        // the outcome; the free functions accept null.
        bool ok = certificate && key && SSL_CTX_use_certificate(m_context, certificate) == 1 &&
                  SSL_CTX_use_PrivateKey(m_context, key) == 1;
        X509_free(certificate);
        EVP_PKEY_free(key);
        if (!ok) {
            return castError(CastErrorCode::Tls, "unusable certificate or key: " + opensslText());
        }
        return std::nullopt;
    }

    void readHeader() { m_socket->readToLength(kRecordHeader, net::TcpSocket::kNoTimeout, kHeaderTag); }

    // Moves the handshake on and hands out what plaintext the records carried.
    void drive() {
        if (!m_handshaken) {
            int result = SSL_do_handshake(m_ssl);
            if (result != 1) {
                // Needing more input is the normal case between handshake messages: what was
                // produced is sent, and the next complete record calls drive() again.
                if (!wantsMore(result)) {
                    fail(castError(CastErrorCode::Tls, opensslText()));
                    return;
                }
                flush();
                return;
            }
            m_handshaken = true;
            flush();
            // Keeps this object alive through the report and the queued writes, even if the
            // delegate lets go of the stream in its callback.
            auto self = shared_from_this();
            report([](TlsStreamDelegate& delegate, TlsStream& owner) { delegate.tlsStreamDidConnect(owner); });
            auto pending = std::move(m_pendingWrites);
            m_pendingWrites.clear();
            for (const auto& bytes : pending) {
                // With m_handshaken set, write() encrypts at once; if the delegate closed the
                // stream in the meantime it returns without sending.
                write(bytes);
            }
        }
        uint8_t buffer[16384];
        // Reads until OpenSSL runs out of input. The condition is tested again after each report
        // because the delegate may close the stream from inside it.
        while (!m_ended) {
            int read = SSL_read(m_ssl, buffer, sizeof buffer);
            if (read > 0) {
                report([&](TlsStreamDelegate& delegate, TlsStream& owner) {
                    // The bytes sit in a buffer on the stack, so the delegate has to copy what it
                    // wants to keep.
                    delegate.tlsStreamDidRead(owner, buffer, size_t(read));
                });
                continue;
            }
            int error = SSL_get_error(m_ssl, read);
            // This result means that the peer's close_notify arrived, so the end is orderly and
            // gets its own code.
            if (error == SSL_ERROR_ZERO_RETURN) {
                fail(castError(CastErrorCode::Disconnected, "closed by the peer"));
            } else if (!wantsMore(read)) {
                fail(castError(CastErrorCode::Tls, opensslText()));
            }
            break;
        }
        // SSL_read can leave output of its own, such as the answer to a TLS 1.3 key update.
        flush();
    }

    // Has to follow the failed call directly, with that call's result. An empty memory buffer
    // shows up as SSL_ERROR_WANT_READ, which is no failure.
    bool wantsMore(int result) {
        int error = SSL_get_error(m_ssl, result);
        return error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE;
    }

    void flush() {
        if (!m_socket) {
            return;
        }
        size_t waiting = BIO_ctrl_pending(m_out);
        if (waiting == 0) {
            return;
        }
        Data bytes(waiting);
        int read = BIO_read(m_out, bytes.data(), int(waiting));
        if (read > 0) {
            bytes.resize(size_t(read));
            m_socket->write(std::move(bytes), net::TcpSocket::kNoTimeout, 0);
        }
    }

    // Runs the call before returning, so callers may capture locals by reference. Nothing is
    // reported once the delegate is gone or the owner has detached.
    void report(const Call& call) {
        auto delegate = m_delegate.lock();
        if (delegate && m_owner) {
            call(*delegate, *m_owner);
        }
    }

    // Not owned; detach() clears it when the stream is destroyed.
    TlsStream* m_owner;
    std::weak_ptr<TlsStreamDelegate> m_delegate;
    DispatchQueue m_queue;
    std::shared_ptr<net::TcpSocket> m_socket;
    SSL_CTX* m_context = nullptr;
    SSL* m_ssl = nullptr;
    BIO* m_in = nullptr;
    BIO* m_out = nullptr;
    // The header of the current record, until its body arrives.
    Data m_record;
    std::vector<Data> m_pendingWrites;
    bool m_handshaken = false;
    bool m_ended = false;
};

std::shared_ptr<TlsStream> TlsStream::connect(const std::string& host, uint16_t port, double timeout,
                                              std::weak_ptr<TlsStreamDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<TlsStream> stream(new TlsStream);
    stream->m_impl = std::make_shared<Impl>(stream.get(), std::move(delegate), queue);
    auto error = stream->m_impl->setUp(false, {}, {});
    if (!error) {
        error = stream->m_impl->connect(host, port, timeout);
    }
    if (error) {
        // Known at once: reported like any other failure, after the caller has the stream.
        std::weak_ptr<Impl> impl = stream->m_impl;
        // Held weakly: a caller that drops the stream before the block runs hears nothing.
        queue.async([impl, error = *error] {
            if (auto live = impl.lock()) {
                live->fail(error);
            }
        });
    }
    return stream;
}

std::shared_ptr<TlsStream> TlsStream::accept(std::shared_ptr<net::TcpSocket> socket, const std::string& certificatePem,
                                             const std::string& privateKeyPem,
                                             std::weak_ptr<TlsStreamDelegate> delegate, DispatchQueue queue) {
    std::shared_ptr<TlsStream> stream(new TlsStream);
    stream->m_impl = std::make_shared<Impl>(stream.get(), std::move(delegate), queue);
    auto error = stream->m_impl->setUp(true, certificatePem, privateKeyPem);
    // Done even after a failed setUp(), so that the close() below has a socket to disconnect.
    stream->m_impl->start(std::move(socket));
    if (error) {
        std::weak_ptr<Impl> impl = stream->m_impl;
        queue.async([impl] {
            if (auto live = impl.lock()) {
                live->close();
            }
        });
    } else {
        auto impl = stream->m_impl;
        // The block holds Impl itself, so the socket and the SSL object still exist when it runs,
        // even if the stream is gone.
        queue.async([impl] { impl->serve(); });
    }
    return stream;
}

TlsStream::~TlsStream() {
    // Detaching comes first so that close() can't hand the delegate a stream under destruction;
    // the close_notify still goes out after a finished handshake.
    m_impl->detach();
    m_impl->close();
}

void TlsStream::write(const Data& plaintext) {
    m_impl->write(plaintext);
}

void TlsStream::close() {
    m_impl->close();
}

bool TlsStream::isConnected() const {
    return m_impl->isConnected();
}

std::string TlsStream::peerHost() const {
    return m_impl->peerHost();
}

}  // namespace plat::cast
