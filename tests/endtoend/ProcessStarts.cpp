/*
 * Counts forks of one process from the kernel's process-event reports. The constructor opens a
 * netlink connector socket, subscribes it to process events and only then starts the listener
 * thread. The thread reads batches of reports in short polls and counts each fork that `parent_`
 * makes of a new process. The destructor sets `stopping_`, joins the thread and closes the socket.
 * When any setup step fails, `failure_` says why and no thread runs, so the counts stay zero.
 */
#include "tests/endtoend/ProcessStarts.h"

#include <linux/cn_proc.h>
#include <linux/connector.h>
#include <linux/netlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace endtoend {

namespace {

// The kernel keeps reports for a reader that is slow for a moment (the
// whole machine's forks arrive here).
constexpr int kReceiveBuffer = 16 * 1024 * 1024;
// The poll's timeout: the listener sees `stopping_` within this time, so the destructor's join
// waits at most about 50 ms.
constexpr int kLookMilliseconds = 50;

}  // namespace

ProcessStarts::ProcessStarts(pid_t parent) : parent_(parent) {
  socket_ = socket(PF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_CONNECTOR);
  if (socket_ < 0) {
    failure_ = std::string("no process-events socket: ") + std::strerror(errno);
    return;
  }
  // SO_RCVBUFFORCE needs CAP_NET_ADMIN; when it is refused, the socket keeps its default buffer
  // and a burst of forks is more likely to end in ENOBUFS.
  setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer);
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = CN_IDX_PROC;
  // The subscription: a netlink header, the connector's message and the operation.
  const proc_cn_mcast_op operation = PROC_CN_MCAST_LISTEN;
  // NLMSG_SPACE rounds the header and payload up to netlink alignment, and alignas makes the cast
  // to nlmsghdr below valid.
  alignas(nlmsghdr) char request[NLMSG_SPACE(sizeof(cn_msg) + sizeof operation)] = {};
  auto* header = reinterpret_cast<nlmsghdr*>(request);
  header->nlmsg_len = NLMSG_LENGTH(sizeof(cn_msg) + sizeof operation);
  header->nlmsg_type = NLMSG_DONE;
  auto* message = static_cast<cn_msg*>(NLMSG_DATA(header));
  message->id = {CN_IDX_PROC, CN_VAL_PROC};
  message->len = sizeof operation;
  std::memcpy(message->data, &operation, sizeof operation);
  // Bound to the CN_IDX_PROC group first, so that the events the LISTEN request turns on arrive at
  // this socket.
  if (bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      send(socket_, request, header->nlmsg_len, 0) < 0) {
    failure_ = std::string("the kernel reports no process events here: ") + std::strerror(errno);
    return;
  }
  // Started last, once the socket is subscribed; the thread keeps `this`, which is why the class
  // cannot be copied.
  listener_ = std::thread([this] { listen(); });
}

ProcessStarts::~ProcessStarts() {
  stopping_ = true;
  if (listener_.joinable()) listener_.join();
  if (socket_ >= 0) close(socket_);
}

void ProcessStarts::listen() {
  alignas(nlmsghdr) char buffer[64 * 1024];
  while (!stopping_) {
    pollfd ready{socket_, POLLIN, 0};
    if (poll(&ready, 1, kLookMilliseconds) <= 0) continue;
    const ssize_t received = recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received < 0) {
      // ENOBUFS means the kernel dropped reports since the last read; the lost ones may have held
      // a start.
      if (errno == ENOBUFS) ++lost_;
      continue;
    }
    // NLMSG_NEXT lowers `remaining` by each message's aligned length, so the loop walks every
    // report in the datagram.
    int remaining = static_cast<int>(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
      const auto* message = static_cast<const cn_msg*>(NLMSG_DATA(header));
      const auto* event = reinterpret_cast<const proc_event*>(message->data);
      // Only forks count; exec and exit reports are skipped.
      if (event->what != proc_event::PROC_EVENT_FORK) continue;
      const auto& fork = event->event_data.fork;
      // A new thread belongs to the process that made it.
      if (fork.parent_tgid == parent_ && fork.child_tgid != fork.parent_tgid) ++starts_;
    }
  }
}

}  // namespace endtoend
