// Round trips of 64-byte reliable ordered messages over loopback: through two Peers (a client and
// an echoing host), next to a plain ENet client and echo server doing the same, in the same run.
// Both pairs run on one thread and poll with a zero time-out, so the figure is latency-bound.

#include "platform/peer/MessageIdentifiers.h"
#include "platform/peer/Peer.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

using namespace plat::peer;

// Both benchmarks send this payload size, so their rates differ by transport and not by bytes
// moved.
constexpr size_t kMessageLength = 64;
const std::string kPassword = "bench";

void PeerRoundTrips(benchmark::State& state) {
    Peer host;
    Peer client;
    if (host.Startup(2, 0) != RAKNET_STARTED || client.Startup(1, 0) != RAKNET_STARTED) {
        state.SkipWithError("peers did not start");
        return;
    }
    host.SetMaximumIncomingConnections(1);
    host.SetIncomingPassword(kPassword);
    // The host's port is read back after Startup, so the benchmark needs no fixed free port.
    const unsigned short port = host.GetInternalID().GetPort();
    const SystemAddress hostAddress("127.0.0.1", port);
    client.Connect("127.0.0.1", port, kPassword);
    SystemAddress clientAddress;
    // Both ends are polled in turn on this one thread until the client sees its acceptance. Any
    // packet the host receives meanwhile sets clientAddress, which the echo below needs as its
    // destination.
    for (bool accepted = false; !accepted;) {
        if (auto packet = host.Receive()) {
            clientAddress = packet->systemAddress;
        }
        if (auto packet = client.Receive()) {
            accepted = packet->identifier() == ID_CONNECTION_REQUEST_ACCEPTED;
        }
    }
    const std::string message(kMessageLength, '\x87');
    for (auto _ : state) {
        client.Send(message.data(), message.size(), hostAddress, false);
        // Declared outside the wait loop because the echo reads the packet's bytes after the wait
        // has ended.
        std::unique_ptr<Packet> arrived;
        while (!(arrived = host.Receive())) {
        }
        host.Send(reinterpret_cast<const char*>(arrived->data.data()), arrived->data.size(), clientAddress, false);
        // Any packet ends the wait; the reply's content is not compared with what was sent.
        while (!client.Receive()) {
        }
    }
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    client.Shutdown(0);
    host.Shutdown(0);
}

// Services `host` with no wait until a message arrives; returns it (the caller destroys it).
ENetEvent awaitMessage(ENetHost* host) {
    ENetEvent event{};
    // The service call returns 0 when nothing happened and a negative value on failure, so both
    // mean another try. Other events, such as a connect left over from the handshake, are dropped
    // here.
    while (enet_host_service(host, &event, 0) <= 0 || event.type != ENET_EVENT_TYPE_RECEIVE) {
    }
    return event;
}

void PlainEnetRoundTrips(benchmark::State& state) {
    if (enet_initialize() != 0) {
        state.SkipWithError("ENet did not start");
        return;
    }
    // Port 0 lets the system choose; ENet stores the port it got in server->address, which the
    // client's target uses below.
    ENetAddress any{ENET_HOST_ANY, 0};
    ENetHost* server = enet_host_create(&any, 2, 1, 0, 0);
    ENetHost* client = enet_host_create(nullptr, 1, 1, 0, 0);
    // ENet keeps the host in network byte order but the port in host order, so only the address
    // goes through htonl.
    ENetAddress to{htonl(INADDR_LOOPBACK), server->address.port};
    ENetPeer* toServer = enet_host_connect(client, &to, 1, 0);
    ENetEvent event{};
    bool connected = false;
    // ENet makes progress only while a host is serviced, so the server has to run in each pass to
    // answer the client's connection request.
    while (!connected) {
        enet_host_service(server, &event, 0);
        connected = enet_host_service(client, &event, 0) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
    }
    const std::string message(kMessageLength, '\x87');
    for (auto _ : state) {
        enet_peer_send(toServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        // Sending only queues the packet. The wait that follows services just the server, so
        // without this flush the message would never leave the client and the loop would spin
        // forever.
        enet_host_flush(client);
        ENetEvent arrived = awaitMessage(server);
        enet_peer_send(arrived.peer, 0,
                       enet_packet_create(arrived.packet->data, arrived.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
        // enet_packet_create copied the bytes into the echo, so the received packet can go; the
        // echo itself now belongs to ENet.
        enet_packet_destroy(arrived.packet);
        enet_host_flush(server);
        enet_packet_destroy(awaitMessage(client).packet);
    }
    state.counters["round_trips"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    enet_host_destroy(client);
    enet_host_destroy(server);
}

// Real time makes round_trips a rate per wall-clock second: 20,000 iterations in 2 s give 10,000.
BENCHMARK(PeerRoundTrips)->UseRealTime()->MinTime(2.0);
BENCHMARK(PlainEnetRoundTrips)->UseRealTime()->MinTime(2.0);

}  // namespace
