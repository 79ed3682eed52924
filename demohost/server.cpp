#include "demohost/server.h"

namespace demohost {

struct Server::Impl {
    Options opt;
    int port = 0;
};

Server::Server(Options o) : impl_(std::make_unique<Impl>()) { impl_->opt = std::move(o); }
Server::~Server() { stop(); }
bool Server::start(std::string* error)
{
    if (error)
        *error = "pas encore disponible";
    return false;
}
int Server::port() const { return impl_->port; }
void Server::stop() {}
std::vector<std::vector<uint8_t>> Server::inboundRecords() const { return {}; }
bool addUser(const std::string&, const std::string&, const std::string&) { return false; }

} // namespace demohost
