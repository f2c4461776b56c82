/*
 * Turns a Protocol_Array packet into a map from application protocol to its ordered data types,
 * which later lookups read by protocol and position.
 */
#include "devices/garmin/GarminProtocolTable.h"

#include "devices/link/GarminPacket.h"

bool GarminProtocolTable::Parse(const GarminPacket& packet)
{
    Clear();
    if (packet.id != ProtocolArrayId)
        return false;
    std::vector<int>* current = nullptr;
    // A tail shorter than 3 bytes is ignored. The bytes 41 64 00 44 6C 00 give protocols_[100] =
    // {108}.
    for (std::size_t at = 0; at + 3 <= packet.data.size(); at += 3) {
        const char tag = static_cast<char>(packet.data[at]);
        const int number = packet.data[at + 1] | packet.data[at + 2] << 8;
        if (tag == 'D') {
            if (current != nullptr && current->size() < MaxDataTypes)
                current->push_back(number);
            continue;
        }
        current = nullptr;
        if (tag == 'A')
            current = &protocols_[number];
        else if (tag == 'L')
            link_ = number;
    }
    return true;
}

int GarminProtocolTable::GetDataType(int protocol, std::size_t position) const
{
    const auto found = protocols_.find(protocol);
    if (found == protocols_.end() || position >= found->second.size())
        return -1;
    return found->second[position];
}

void GarminProtocolTable::Clear()
{
    protocols_.clear();
    link_ = 0;
}
