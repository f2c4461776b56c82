#pragma once

#include <map>
#include <vector>

struct GarminPacket;

// What a device says it speaks: its application protocols (A tags), the
// data types that follow each (D tags, at most MaxDataTypes kept), and its
// link protocol (L tag: 1 for L001, 2 for L002; 0 when none came).
class GarminProtocolTable {
public:
    static constexpr int ProtocolArrayId = 253;
    static constexpr std::size_t MaxDataTypes = 10;

    // Empties the table; false unless the packet is a Protocol_Array.
    // Entries are 3 bytes {tag, 16-bit number}; a D entry belongs to the
    // last A entry and is ignored when any other tag came between them.
    bool Parse(const GarminPacket& packet);
    bool Has(int protocol) const { return protocols_.count(protocol) != 0; }
    // -1 when the protocol or the position is absent.
    int GetDataType(int protocol, std::size_t position) const;
    int GetLinkProtocol() const { return link_; }
    void Clear();

private:
    std::map<int, std::vector<int>> protocols_;
    int link_ = 0;
};
