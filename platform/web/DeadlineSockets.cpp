/*
 * Builds the empty closing answer sent when a connection's request is refused, and sends it once
 * without waiting, so a stalled client cannot hold the thread.
 */
#include "platform/web/DeadlineSockets.h"

#include <string>

namespace web::detail {

void ConnectionSocket::Refuse(int status) {
  // Any status other than 408 or 431 is worded as Bad Request.
  const char* reason = status == 408 ? "Request Timeout"
                       : status == 431 ? "Request Header Fields Too Large"
                                       : "Bad Request";
  const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                           "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  (void)::send(sockfd(), text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

}  // namespace web::detail
