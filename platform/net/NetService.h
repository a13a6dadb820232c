#pragma once
// A multicast-DNS service as a browser finds it (name, type, domain) and, once resolved, what the
// resolver learnt: host name, port, socket addresses and TXT record. Type and domain are written
// with their final dot ("_http._tcp.", "local.").
//
// Each address is a Linux socket address as bytes: a sockaddr_in (IPv4) or a sockaddr_in6 (IPv6),
// family first (sa_family_t, host order), port in network order. The TXT record is kept as its
// wire data (a run of length-prefixed "key=value" strings); txtRecord() decodes it.

#include "platform/foundation/Data.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::net {

using TXTRecord = std::map<std::string, Data>;

class NetService {
public:
    NetService(std::string name, std::string type, std::string domain);

    const std::string& name() const { return m_name; }
    const std::string& type() const { return m_type; }
    const std::string& domain() const { return m_domain; }

    const std::string& hostName() const { return m_hostName; }
    void setHostName(std::string hostName) { m_hostName = std::move(hostName); }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    const std::vector<Data>& addresses() const { return m_addresses; }
    void setAddresses(std::vector<Data> addresses) { m_addresses = std::move(addresses); }
    const Data& txtRecordData() const { return m_txtRecordData; }
    void setTXTRecordData(Data data) { m_txtRecordData = std::move(data); }
    TXTRecord txtRecord() const { return dictionaryFromTXTRecordData(m_txtRecordData); }

    // Keys and raw values of TXT wire data. A string without "=" is a key with an empty value; a
    // string with an empty key, a repeated key (the first wins) or one running past the end is
    // left out.
    static TXTRecord dictionaryFromTXTRecordData(const Data& data);
    // The wire data of a dictionary; an entry longer than 255 bytes or with an empty key is left out.
    static Data dataFromTXTRecordDictionary(const TXTRecord& record);

    // "_http._tcp" and "_http._tcp." give "_http._tcp."; "" stays "".
    static std::string withFinalDot(const std::string& text);
    static std::string withoutFinalDot(const std::string& text);

private:
    std::string m_name;
    std::string m_type;
    std::string m_domain;
    std::string m_hostName;
    int m_port = -1;
    std::vector<Data> m_addresses;
    Data m_txtRecordData;
};

}  // namespace plat::net
