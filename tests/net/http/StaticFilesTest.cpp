// The page's files: what is served, with which headers, and every refusal, on a small
// folder with a subfolder, a hidden file and symbolic links in and out of it.
#include "net/http/StaticFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "net/http/HttpEndpoints.h"
#include "net/transport/NetworkLoop.h"
#include "net/transport/WebSocketServer.h"

namespace Corvane {
namespace {

namespace fs = std::filesystem;

// Header names compare without case, as in HTTP.
const std::string* Header(const HttpResponse& response, std::string name) {
  // The text is taken by value so that the original keeps its case. The unsigned char parameter
  // matters: std::tolower is undefined for the negative values that a plain char may hold.
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  name = lower(name);
  for (const auto& [key, value] : response.headers) {
    // The pointer leads into the response's own headers, so it is good only as long as that
    // response lives. A name that is not there gives null, which the tests check before they read
    // through it.
    if (lower(key) == name) return &value;
  }
  return nullptr;
}

class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number gives each test its own folder, so runs side by side or leftovers of an
    // aborted run don't mix.
    _base = fs::temp_directory_path() / ("trix-static-" + std::to_string(std::random_device{}()));
    _root = _base / "site";
    fs::create_directories(_root / "sub");
    Write(_root / "index.html", "<!doctype html>");
    // The length is given because the content starts with a NUL; without it the string would be
    // empty.
    Write(_root / "trix.wasm", std::string("\0asm", 4));
    Write(_root / "trix.js", "var Module;");
    Write(_root / "sub" / "page.txt", "inside");
    Write(_root / ".hidden", "no");
    // This file lies one level above the root, exactly where a ".." or an outward link would lead,
    // so a request that escapes has something real to find.
    Write(_base / "secret.txt", "outside");
    fs::create_symlink(_base / "secret.txt", _root / "link-out.txt");
    // A link to a whole folder outside lets a request leave the root without a single ".." in its
    // path.
    fs::create_symlink(_base, _root / "dir-out");
    fs::create_symlink(_root / "sub" / "page.txt", _root / "link-in.txt");
  }
  // remove_all deletes symbolic links themselves and does not follow them, so dir-out, which
  // points back at the base folder, causes no loop.
  void TearDown() override { fs::remove_all(_base); }

  // The stream is a temporary that is flushed and closed at the end of the statement, so the file
  // is complete before a test asks for it. Binary mode keeps the bytes as given.
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  // Each call builds a new StaticFiles, so no answer can depend on an earlier request. Request
  // fields that are not named here keep their defaults.
  HttpResponse Get(const std::string& target, const std::string& method = "GET") const {
    return StaticFiles(_root).Serve({.method = method, .target = target});
  }

  fs::path _base;
  fs::path _root;
};

TEST_F(StaticFilesTest, ServesRegularFilesWithTheirTypesAndRevalidation) {
  struct Case {
    std::string target;
    std::string type;
    std::string body;
  };
  // "/" stands for index.html, the query plays no part in finding the file, and %61 is decoded to
  // "a" before the lookup.
  const Case cases[] = {
      {"/", "text/html; charset=utf-8", "<!doctype html>"},
      {"/index.html?speed=20", "text/html; charset=utf-8", "<!doctype html>"},
      {"/trix.wasm", "application/wasm", std::string("\0asm", 4)},
      {"/trix.js", "text/javascript; charset=utf-8", "var Module;"},
      {"/sub/page.txt", "text/plain; charset=utf-8", "inside"},
      {"/sub/p%61ge.txt", "text/plain; charset=utf-8", "inside"},
      {"/link-in.txt", "text/plain; charset=utf-8", "inside"}, // a link that stays inside is followed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const HttpResponse response = Get(c.target);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, c.type);
    EXPECT_EQ(response.body, c.body);
    ASSERT_NE(Header(response, "etag"), nullptr);
    EXPECT_EQ(*Header(response, "cache-control"), "no-cache");
  }

  // The tag is copied out within this statement, because the response that holds it is a temporary
  // and ends with it.
  const std::string tag = *Header(Get("/trix.wasm"), "etag");
  // The tag comes from one StaticFiles object and is sent to another, so it must follow from the
  // file and not from the object that serves it.
  const HttpResponse again = StaticFiles(_root).Serve({.method = "GET", .target = "/trix.wasm", .ifNoneMatch = tag});
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.body.empty());
  const HttpResponse stale =
      StaticFiles(_root).Serve({.method = "GET", .target = "/trix.wasm", .ifNoneMatch = "\"0\""});
  // A tag that does not match brings the whole file again and not a 304.
  EXPECT_EQ(stale.status, 200);
}

TEST_F(StaticFilesTest, RefusesWhatLeavesTheRootOrIsNoFile) {
  // Dot segments are refused even where they would end inside the root, as in
  // "/sub/../index.html": the rule looks at the segments, not at where they lead. Escapes are
  // covered in both letter cases, for an encoded slash and backslash, with bad digits and cut
  // short.
  const std::string refused[] = {
      "/../secret.txt",
      "/%2e%2e/secret.txt",
      "/%2E%2E%2Fsecret.txt",
      "/sub/../index.html",
      "/sub/%2e%2e/index.html",
      "/./index.html",
      "/sub/",
      "/sub",
      "/link-out.txt",
      "/dir-out/secret.txt",
      "/.hidden",
      "//index.html",
      "/index.html%00.png",
      "/a%zz",
      "/trix.js%2",
      "/sub%5cpage.txt",
      "index.html",
      "http://host/index.html",
      "",
      "/missing.html",
  };
  for (const std::string& target : refused) {
    SCOPED_TRACE(target);
    const HttpResponse response = Get(target);
    EXPECT_EQ(response.status, 404);
    // Each refusal has the same status and body as a file that is simply missing, so the answer
    // does not tell whether something exists outside the root.
    EXPECT_EQ(response.body, "not found\n");
  }
}

TEST_F(StaticFilesTest, RefusesBeforeTheDiskWhatNoFileCanAnswer) {
  // These never reach the folder: no path is made of them.
  for (const char* target : {"/../secret.txt", "/%2e%2e/secret.txt", "/sub/", "/.hidden", "/a%zz", "/x%00"}) {
    SCOPED_TRACE(target);
    // RelativePath is static and knows no root, so it can judge only the text of the target.
    // "/sub" and the outward links are not in this list because it takes the disk to see what they
    // are.
    EXPECT_FALSE(StaticFiles::RelativePath(target).has_value());
  }
  EXPECT_EQ(StaticFiles::RelativePath("/"), "index.html");
  // Both the query and the fragment are cut off, and the result has no leading slash, ready to be
  // joined to the root.
  EXPECT_EQ(StaticFiles::RelativePath("/sub/page.txt?x=1#top"), "sub/page.txt");

  // Method names are case-sensitive in HTTP, so "get" is refused like any other method that is not
  // supported.
  for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS", "get"}) {
    SCOPED_TRACE(method);
    const HttpResponse response = Get("/index.html", method);
    EXPECT_EQ(response.status, 405);
    ASSERT_NE(Header(response, "allow"), nullptr);
    EXPECT_EQ(*Header(response, "allow"), "GET, HEAD");
  }
  // The slash in front makes the target one byte longer than the limit.
  EXPECT_EQ(Get("/" + std::string(StaticFiles::kMaxTargetBytes, 'a')).status, 414);
  // A root that does not exist serves nothing.
  EXPECT_EQ(StaticFiles(_base / "none").Serve({.method = "GET", .target = "/"}).status, 404);
}

// The listener answers a plain GET on its port through the routes' fallback, as the
// master wires it, and closes; a WebSocket upgrade still works there.
TEST_F(StaticFilesTest, TheWebSocketListenerServesThePageOnItsPort) {
  NetworkLoop loop;
  WebSocketServer listener(loop);
  auto files = std::make_shared<StaticFiles>(_root);
  HttpEndpoints routes;
  routes.Handle("/healthz", [](const HttpRequest&) { return HttpResponse::Text(200, "ok"); });
  // The fallback holds its own shared pointer, so the StaticFiles object lives as long as the
  // routes can call it.
  routes.SetFallback([files](const HttpRequest& request) { return files->Serve(request); });
  listener.SetHttpEndpoints(&routes);
  ASSERT_TRUE(listener.Listen("127.0.0.1", 0));
  const int port = listener.Port();

  // Reads the answer until the listener closes, or only its head when it stays open.
  auto ask = [&](const std::string& request, bool headOnly = false) {
    std::string answer;
    // The client blocks on its socket, so it runs on a thread of its own while this thread drives
    // the loop that answers it.
    std::thread peer([&] {
      boost::asio::io_context io;
      boost::asio::ip::tcp::socket socket(io);
      boost::system::error_code ec;
      socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
      if (ec) return;
      boost::asio::write(socket, boost::asio::buffer(request), ec);
      char buffer[4096];
      for (;;) {
        const std::size_t n = socket.read_some(boost::asio::buffer(buffer), ec);
        // The bytes are added before the error is looked at. At the end of the stream the read
        // reports zero bytes and an error, which ends the loop.
        answer.append(buffer, n);
        // After an upgrade the listener keeps the connection open, so waiting for its end would
        // never finish; headOnly stops at the blank line that closes the head.
        if (ec || (headOnly && answer.find("\r\n\r\n") != std::string::npos)) break;
      }
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (answer.empty() && std::chrono::steady_clock::now() < deadline) loop.Poll(0.01);
    // The peer reads until the listener closes.
    for (int i = 0; i < 50; ++i) loop.Poll(0.01);
    // The join has to come before the return: the thread works on this call's locals by reference,
    // and the answer is complete only once it has ended.
    peer.join();
    return answer;
  };

  const std::string page = ask("GET /trix.wasm HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
  EXPECT_NE(page.find("Content-Type: application/wasm"), std::string::npos) << page;
  EXPECT_NE(page.find("Cache-Control: no-cache"), std::string::npos) << page;
  EXPECT_NE(page.find("Connection: close"), std::string::npos) << page;
  // HEAD: the length of the file, no body.
  const std::string head = ask("HEAD /trix.js HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
  // 11 is the length of "var Module;", the content that a GET would bring.
  EXPECT_NE(head.find("Content-Length: 11"), std::string::npos) << head;
  EXPECT_EQ(head.find("var Module;"), std::string::npos) << head;
  const std::string health = ask("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_NE(health.find("\r\n\r\nok"), std::string::npos) << health;
  // A length of zero counts as having no body, so the request gets as far as the method check and
  // its 405.
  const std::string post = ask("POST /index.html HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(post.rfind("HTTP/1.1 405", 0), 0u) << post;
  const std::string outside = ask("GET /%2e%2e/secret.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(outside.rfind("HTTP/1.1 404", 0), 0u) << outside;
  // "outside" is the content of secret.txt, so this checks that the text itself did not leak along
  // with the refusal.
  EXPECT_EQ(outside.find("outside"), std::string::npos);
  const std::string upgrade =
      ask("GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n",
          true);
  // "/" would also be served as index.html by the fallback, so 101 shows that the upgrade takes
  // precedence over the routes.
  EXPECT_EQ(upgrade.rfind("HTTP/1.1 101", 0), 0u) << upgrade;
}

} // namespace
} // namespace Corvane
