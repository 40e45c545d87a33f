// Plain HTTP on a server's TCP listener: the routing rules, and the listener itself
// answering requests that are not an upgrade (and refusing oversized or bodied ones)
// without disturbing what it does for WebSocket clients.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "net/http/HttpEndpoints.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/WebSocketServer.h"

namespace Corvane {
namespace {

TEST(HttpEndpoints, RoutesByExactPathAndServesOnlyGetAndHead) {
  HttpEndpoints endpoints;
  // The handler puts the remote address in the page so that the test can see that the request
  // reaches it unchanged.
  endpoints.Handle("/metrics",
                   [](const HttpRequest& r) { return HttpResponse::Text(200, "page from " + r.remoteAddress); });
  struct Case {
    const char* method;
    const char* target;
    int status;
  };
  // The query is cut off before the path is compared, while a trailing slash makes a different
  // path. The method is judged before the path, so DELETE on an unknown path gives 405 and not
  // 404.
  for (const Case& c : {Case{"GET", "/metrics", 200}, Case{"HEAD", "/metrics", 200}, Case{"GET", "/metrics?x=1", 200},
                        Case{"GET", "/metrics/", 404}, Case{"GET", "/", 404}, Case{"POST", "/metrics", 405},
                        Case{"DELETE", "/nothing", 405}}) {
    const HttpResponse answer = endpoints.Answer({c.method, c.target, "127.0.0.1"});
    EXPECT_EQ(answer.status, c.status) << c.method << " " << c.target;
    if (c.status == 405) {
      // at(0) makes the list of allowed methods the first header of a 405; a header placed before
      // it would break this check.
      EXPECT_EQ(answer.headers.at(0).second, "GET, HEAD");
    }
  }
  // Every path without a handler goes to the fallback (static files), none with one.
  endpoints.SetFallback([](const HttpRequest& r) { return HttpResponse::Text(200, "file " + r.Path()); });
  // The fallback sees the path without its query. The newline at the end of the body is added by
  // HttpResponse::Text.
  EXPECT_EQ(endpoints.Answer({"GET", "/index.html?v=2", ""}).body, "file /index.html\n");
  EXPECT_EQ(endpoints.Answer({"GET", "/metrics", "10.0.0.1"}).body, "page from 10.0.0.1\n");
}

// Sends raw bytes to the listener and returns everything it answers until it closes.
std::string Exchange(NetworkLoop& loop, int port, const std::string& bytes) {
  // The socket must not block, because client and listener share this one thread: a connect or
  // recv that waited would keep loop.Poll from running, and the answer would never come.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  std::string answer;
  std::size_t sent = 0;
  // The deadline keeps a listener that never closes from hanging the test; the function then
  // returns whatever has arrived so far.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    loop.Poll(0.005);
    if (sent < bytes.size()) {
      // A send may take part of the bytes, or fail while the connection is still being made, so
      // the next turn goes on from the sent offset. MSG_NOSIGNAL turns a write to a closed
      // connection into an error return where SIGPIPE would end the process, which matters when
      // the listener refuses a request early.
      const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n > 0) sent += static_cast<std::size_t>(n);
    }
    char buffer[4096];
    const auto n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
    // Zero means that the listener has closed its side. A negative result usually means that
    // nothing is there yet, so the loop goes round again.
    if (n == 0) break;
  }
  ::close(fd);
  return answer;
}

TEST(HttpEndpoints, TheListenerAnswersPlainRequestsAndRefusesBadOnes) {
  NetworkLoop loop;
  WebSocketServer listener(loop);
  HttpEndpoints endpoints;
  endpoints.Handle("/healthz", [](const HttpRequest&) { return HttpResponse::Text(200, "ok"); });
  listener.SetHttpEndpoints(&endpoints);
  // Port 0 lets the system pick a free port, so the real number can be asked for only after
  // Listen.
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
  const int port = listener.Port();

  const std::string ok = Exchange(loop, port, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  // rfind with position 0 matches at the very start or not at all, which makes it a "starts with"
  // test.
  EXPECT_EQ(ok.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << ok;
  EXPECT_NE(ok.find("\r\n\r\nok\n"), std::string::npos) << ok;
  // HEAD: the length of the page, without the page.
  const std::string head = Exchange(loop, port, "HEAD /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  // The body would be "ok" plus the newline from Text, hence a length of 3.
  EXPECT_NE(head.find("Content-Length: 3\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("\r\n\r\nok"), std::string::npos) << head;

  struct Case {
    std::string request;
    const char* statusLine;
  };
  // The value alone is kMaxHeaderBytes long, so with its name and the request line the header is
  // certain to go over the limit.
  const std::string bigHeader = "X-Fill: " + std::string(HttpEndpoints::kMaxHeaderBytes, 'a') + "\r\n";
  // The two POST cases differ in their body: without one the request reaches the routing rules and
  // gets 405, with a two-byte body it is refused as 400.
  for (const Case& c : {Case{"GET /missing HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 404 Not Found"},
                        Case{"POST /healthz HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 405"},
                        Case{"POST /healthz HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\nhi", "HTTP/1.1 400"},
                        Case{"GET /healthz HTTP/1.1\r\n" + bigHeader + "\r\n", "HTTP/1.1 431"},
                        Case{"NOT HTTP AT ALL\r\n\r\n", "HTTP/1.1 400"}}) {
    const std::string answer = Exchange(loop, port, c.request);
    // The request and the answer are cut for the failure message, as one of the requests is longer
    // than the whole header limit.
    EXPECT_EQ(answer.rfind(c.statusLine, 0), 0u) << c.request.substr(0, 40) << " -> " << answer.substr(0, 60);
  }
  // Nothing of this left a connection behind.
  EXPECT_TRUE(listener.Connections().empty());
}

TEST(HttpEndpoints, APlainListenerAnswersAnUpgradeLikeAnyRequest) {
  NetworkLoop loop;
  WebSocketServer listener(loop);
  HttpEndpoints endpoints;
  listener.SetHttpEndpoints(&endpoints);
  // With this off, a complete and valid handshake is handled as an ordinary GET.
  listener.SetAcceptWebSockets(false);
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
  const std::string answer =
      Exchange(loop, listener.Port(),
               "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
  // No handler and no fallback are set, so the plain answer for "/" is 404. An accepted upgrade
  // would start with 101.
  EXPECT_EQ(answer.rfind("HTTP/1.1 404", 0), 0u) << answer;
}

} // namespace
} // namespace Corvane
