// Connections to peers, kept from one message to the next: one per peer endpoint, busy while
// a packet is on its way or its answer awaited.
#pragma once
#include "dll/endpoint.h"

#include <string>

namespace dll {

// Hands a packet to the peer's endpoint; on Delivered, fd is the connection to give back.
Delivery transmit(const std::string& endpoint, const std::string& packet, int timeout_ms, int& fd);

// Gives the connection back: kept for the next packet, or closed (its state is unknown).
void give_back(const std::string& endpoint, int fd, bool keep);

} // namespace dll
