// The HTTP client's answers to 401 and 407 against scripted loopback peers:
// Basic and NTLM rounds for server and proxy, refused credentials, broken
// challenges, and credentials that must not follow a relocation.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/core/NetBase64.h"
#include "net/win32/HttpClient.h"
#include "net/win32/WinsockApi.h"
#include "tests/net/win32/HttpPeer.h"
#include "tests/net/win32/Peer.h"

namespace {

using nettest::HttpPeer;
using nettest::SendAll;
using sv::net::EHttpException;
using sv::net::StringByteStream;
using sv::net::THttpClient;


// A challenge message with the fixed challenge and no target information.
std::string ChallengeMessage() {
  std::string bytes("NTLMSSP\0", 8);
  bytes += std::string("\x02\0\0\0", 4);
  bytes += std::string(8, '\0');          // empty target name
  bytes += std::string("\x05\x82\0\0", 4);  // flags
  bytes += "\x01\x23\x45\x67\x89\xab\xcd\xef";
  bytes += std::string(16, '\0');         // context and empty target information
  return sv::net::Base64Encode(bytes);
}

// The value of a header line of a request, or empty.
std::string Field(const std::string& request, const std::string& name) {
  const auto at = request.find("\r\n" + name + ": ");
  if (at == std::string::npos) return {};
  const auto start = at + name.size() + 4;
  return request.substr(start, request.find("\r\n", start) - start);
}

std::string FromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

unsigned Read16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

// Checks an authenticate message against the published NTLMv1 answers for
// "SecREt01" and the fixed challenge: type 3, flags, the user "user" and
// both responses where their buffers point.
bool AnswersChallenge(const std::string& value) {
  if (value.rfind("NTLM ", 0) != 0) return false;
  const std::string bytes = sv::net::Base64Decode(value.substr(5));
  if (bytes.size() < 64 || bytes[8] != 3 || Read16(bytes, 60) != 0x8205) return false;
  const auto piece = [&](std::size_t field) {
    const std::size_t length = Read16(bytes, field);
    const std::size_t offset = Read16(bytes, field + 4);
    return offset + length <= bytes.size() ? bytes.substr(offset, length) : std::string();
  };
  return piece(36) == std::string("u\0s\0e\0r\0", 8) &&
         piece(12) == FromHex("c337cd5cbd44fc9782a667af6d427c6de67c20c2d3e77c56") &&
         piece(20) == FromHex("25a98c1c31e81847466b29b2df4680f39958fb8c213a9cc6");
}

struct AuthFixture : ::testing::Test {
  std::unique_ptr<THttpClient> client = std::make_unique<THttpClient>(nullptr);
  StringByteStream received;
  // The authentication's trace lines.
  std::vector<std::string> authTrace;
  void SetUp() override {
    client->ReceiveStream = &received;
    client->IdleTimeout = 5000;
    client->TotalTimeout = 15000;
    client->OnTrace = [this](THttpClient*, const std::string& text) {
      if (text.rfind("PrepareNTLMAuth", 0) == 0 || text.rfind("Starting ", 0) == 0) authTrace.push_back(text);
    };
  }
};

std::string Summary(int ntlmState) {
  return "PrepareNTLMAuth end, FStatusCode = 401 FProxyAuthNTLMState=0 FAuthNTLMState=" + std::to_string(ntlmState);
}

const std::string kBasicChallenge =
    "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 6\r\n\r\ndenied";

TEST_F(AuthFixture, BasicAnswersOnceAndDiscardsTheChallengeBody) {
  HttpPeer server([&](int, SOCKET client) {
    const std::string request = server.ReadRequest(client);
    if (request.empty()) return;
    SendAll(client, Field(request, "Authorization") == "Basic dXNlcjpwYXNz"
                        ? "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nin"
                        : kBasicChallenge);
  });
  client->URL = "http://user:pass@127.0.0.1:" + server.PortText() + "/private";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "in");
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(Field(server.Requests()[0], "Authorization"), "");
  EXPECT_EQ(authTrace, (std::vector<std::string>{Summary(0), Summary(0), "Starting Basic authentication"}));
}

TEST_F(AuthFixture, RefusedBasicCredentialsEndWithThe401) {
  HttpPeer server([&](int, SOCKET client) {
    if (!server.ReadRequest(client).empty()) SendAll(client, kBasicChallenge);
  });
  client->URL = server.Url("/");
  client->Username = "user";
  client->Password = "wrong";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(received.Data(), "denied");
}

TEST_F(AuthFixture, NoBasicOptionAndMissingPasswordLeaveThe401) {
  HttpPeer server([&](int, SOCKET client) {
    if (!server.ReadRequest(client).empty()) SendAll(client, kBasicChallenge);
  });
  client->URL = server.Url("/");
  client->Username = "user";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  client->Password = "pass";
  client->Options.Include(sv::net::THttpClientOption::httpoNoBasicAuth);
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  EXPECT_EQ(server.Requests().size(), 2u);
}

// A server that runs the NTLM exchange on one kept connection.
void NtlmServer(HttpPeer& server, SOCKET client, const std::string& status, const std::string& field,
                const std::string& challengeField, const std::string& challengeText, int rounds = 3) {
  for (int round = 0; round < rounds; ++round) {
    const std::string request = server.ReadRequest(client);
    if (request.empty()) return;
    const std::string answer = Field(request, field);
    const std::string ask = "HTTP/1.1 " + status + " Ask\r\nConnection: keep-alive\r\n";
    if (answer.empty()) {
      // Basic is offered too: NTLM must be preferred.
      SendAll(client, ask + challengeField + ": Basic realm=\"r\"\r\n" + challengeField +
                          ": NTLM\r\nContent-Length: 0\r\n\r\n");
    } else if (answer == "NTLM TlRMTVNTUAABAAAAB4IAAAAAAAAAAAAAAAAAAAAAAAA=") {
      SendAll(client, ask + challengeField + ": NTLM " + challengeText + "\r\nContent-Length: 0\r\n\r\n");
    } else if (AnswersChallenge(answer)) {
      SendAll(client, "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 4\r\n\r\nntlm");
    } else {
      SendAll(client, "HTTP/1.1 " + status + " No\r\nContent-Length: 0\r\n\r\n");
    }
  }
}

TEST_F(AuthFixture, NtlmRunsThreeRoundsOnOneConnection) {
  HttpPeer server([&](int, SOCKET client) {
    NtlmServer(server, client, "401", "Authorization", "WWW-Authenticate", ChallengeMessage());
  });
  client->URL = server.Url("/ntlm");
  client->Username = "user";
  client->Password = "SecREt01";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "ntlm");
  EXPECT_EQ(server.Accepts(), 1);
  ASSERT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(Field(server.Requests()[1], "Connection"), "Keep-alive");
  EXPECT_EQ(client->Location(), server.Url("/ntlm"));
  EXPECT_EQ(authTrace, (std::vector<std::string>{Summary(0), "Starting NTLM authentication", Summary(1), Summary(1),
                                                 Summary(3)}));
}

TEST_F(AuthFixture, NoNtlmOptionFallsBackToBasic) {
  HttpPeer server([&](int, SOCKET client) {
    NtlmServer(server, client, "401", "Authorization", "WWW-Authenticate", ChallengeMessage(), 2);
  });
  client->URL = server.Url("/ntlm");
  client->Username = "user";
  client->Password = "pass";
  client->Options.Include(sv::net::THttpClientOption::httpoNoNTLMAuth);
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  ASSERT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(Field(server.Requests()[1], "Authorization"), "Basic dXNlcjpwYXNz");
}

TEST_F(AuthFixture, NtlmPostSendsNoBodyWithTheNegotiation) {
  HttpPeer server([&](int, SOCKET client) {
    NtlmServer(server, client, "401", "Authorization", "WWW-Authenticate", ChallengeMessage());
  });
  StringByteStream sent("field=value");
  client->SendStream = &sent;
  client->URL = server.Url("/ntlm");
  client->Username = "user";
  client->Password = "SecREt01";
  client->Post();
  EXPECT_EQ(client->StatusCode(), 200);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(Field(requests[0], "Content-Length"), "11");
  EXPECT_EQ(Field(requests[1], "Content-Length"), "0");
  EXPECT_EQ(requests[2].substr(requests[2].size() - 11), "field=value");
}

TEST_F(AuthFixture, InvalidNtlmChallengeEndsWithThe401) {
  HttpPeer server([&](int, SOCKET client) {
    NtlmServer(server, client, "401", "Authorization", "WWW-Authenticate", "bm90IGEgbWVzc2FnZQ==", 2);
  });
  client->URL = server.Url("/ntlm");
  client->Username = "user";
  client->Password = "SecREt01";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(AuthFixture, RefusedAuthenticateMessageEndsWithThe401) {
  HttpPeer server([&](int, SOCKET client) {
    NtlmServer(server, client, "401", "Authorization", "WWW-Authenticate", ChallengeMessage());
  });
  client->URL = server.Url("/ntlm");
  client->Username = "user";
  client->Password = "wrong";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(AuthFixture, ShortChallengeMessageIsNotAnswered) {
  const std::string shortMessage =
      sv::net::Base64Encode(std::string("NTLMSSP\0\x02\0\0\0", 12) + std::string(19, '\0'));
  HttpPeer server([&](int, SOCKET client) {
    NtlmServer(server, client, "401", "Authorization", "WWW-Authenticate", shortMessage, 2);
  });
  client->URL = server.Url("/ntlm");
  client->Username = "user";
  client->Password = "SecREt01";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(AuthFixture, ProxyBasicAndNtlmAnswerThe407) {
  HttpPeer basicProxy([&](int, SOCKET client) {
    const std::string request = basicProxy.ReadRequest(client);
    if (request.empty()) return;
    SendAll(client, Field(request, "Proxy-Authorization") == "Basic dXNlcjpwYXNz"
                        ? "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nvp"
                        : "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n");
  });
  client->URL = "http://origin.invalid/doc";
  client->Proxy = "127.0.0.1:" + basicProxy.PortText();
  client->ProxyUsername = "user";
  client->ProxyPassword = "pass";
  client->Get();
  EXPECT_EQ(received.Data(), "vp");
  ASSERT_EQ(basicProxy.Requests().size(), 2u);
  EXPECT_EQ(basicProxy.Requests()[1].substr(0, 35), "GET http://origin.invalid/doc HTTP/");

  HttpPeer ntlmProxy([&](int, SOCKET client) {
    NtlmServer(ntlmProxy, client, "407", "Proxy-Authorization", "Proxy-Authenticate", ChallengeMessage(), 4);
  });
  client->Proxy = "127.0.0.1:" + ntlmProxy.PortText();
  client->ProxyPassword = "SecREt01";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "vpntlm");
  EXPECT_EQ(Field(ntlmProxy.Requests()[1], "Proxy-Connection"), "Keep-alive");

  // A password without a user name is not enough.
  client->ProxyUsername = "";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 407);
}

TEST_F(AuthFixture, CredentialsDoNotFollowARelocationToAnotherServer) {
  HttpPeer other([&](int, SOCKET client) {
    const std::string request = other.ReadRequest(client);
    if (!request.empty()) SendAll(client, kBasicChallenge);
  });
  HttpPeer origin([&](int, SOCKET client) {
    const std::string request = origin.ReadRequest(client);
    if (request.empty()) return;
    SendAll(client, Field(request, "Authorization").empty()
                        ? kBasicChallenge
                        : "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:" + other.PortText() + "/\r\n\r\n");
  });
  client->URL = origin.Url("/");
  client->Username = "user";
  client->Password = "pass";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 401);
  ASSERT_EQ(other.Requests().size(), 1u);
  EXPECT_EQ(Field(other.Requests()[0], "Authorization"), "");
}

TEST_F(AuthFixture, EndlessChallengesAreBounded) {
  HttpPeer server([&](int index, SOCKET client) {
    if (server.ReadRequest(client).empty()) return;
    SendAll(client, index % 2 == 0 ? kBasicChallenge
                                   : "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n");
  }, 40);
  client->URL = "http://origin.invalid/";
  client->Proxy = "127.0.0.1:" + server.PortText();
  client->Username = client->ProxyUsername = "user";
  client->Password = client->ProxyPassword = "pass";
  client->Get();
  EXPECT_TRUE(client->StatusCode() == 401 || client->StatusCode() == 407);
  EXPECT_LE(server.Accepts(), 22);
}

TEST_F(AuthFixture, ThroughAProxyARelativeRelocationKeepsTheCredentialsAtHome) {
  HttpPeer proxy([&](int, SOCKET client) {
    const std::string request = proxy.ReadRequest(client);
    if (request.empty()) return;
    if (request.find(" http://good.example/evil.example/steal HTTP/") != std::string::npos)
      SendAll(client, "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nhome");
    else if (Field(request, "Authorization").empty())
      SendAll(client, kBasicChallenge);
    else
      SendAll(client, "HTTP/1.0 302 X\r\nLocation: evil.example/steal\r\n\r\n");
  });
  client->URL = "http://good.example";
  client->Proxy = "127.0.0.1:" + proxy.PortText();
  client->Username = "u";
  client->Password = "p";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "home");
  const std::vector<std::string> requests = proxy.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[2].substr(0, requests[2].find("\r\n")), "GET http://good.example/evil.example/steal HTTP/1.0");
  EXPECT_EQ(Field(requests[2], "Host"), "good.example");
  // The exchange ended with the relocation: nothing is sent unasked.
  EXPECT_EQ(Field(requests[2], "Authorization"), "");
}

TEST_F(AuthFixture, AServerAskingForProxyCredentialsGetsNone) {
  HttpPeer server([&](int, SOCKET client) {
    if (!server.ReadRequest(client).empty())
      SendAll(client, "HTTP/1.0 407 Proxy\r\nProxy-Authenticate: Basic realm=\"p\"\r\n\r\n");
  });
  client->URL = server.Url("/");
  client->ProxyUsername = "user";
  client->ProxyPassword = "pass";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 407);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(Field(server.Requests()[0], "Proxy-Authorization"), "");
}

TEST_F(AuthFixture, AFinishedExchangeSendsNothingStaleAfterARelocation) {
  // NTLM, then Basic: the authorised request is answered with a relocation
  // on the same connection, whose request must carry no answer.
  HttpPeer ntlm([&](int, SOCKET client) {
    for (int round = 0; round < 4; ++round) {
      const std::string request = ntlm.ReadRequest(client);
      if (request.empty()) return;
      const std::string answer = Field(request, "Authorization");
      const std::string keep = "Connection: keep-alive\r\nContent-Length: 0\r\n";
      if (request.rfind("GET /next ", 0) == 0)
        SendAll(client, answer.empty() ? "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nnext"
                                       : "HTTP/1.1 401 Stale\r\nContent-Length: 0\r\n\r\n");
      else if (answer.empty())
        SendAll(client, "HTTP/1.1 401 Ask\r\nWWW-Authenticate: NTLM\r\n" + keep + "\r\n");
      else if (answer == "NTLM TlRMTVNTUAABAAAAB4IAAAAAAAAAAAAAAAAAAAAAAAA=")
        SendAll(client, "HTTP/1.1 401 Ask\r\nWWW-Authenticate: NTLM " + ChallengeMessage() + "\r\n" + keep + "\r\n");
      else if (AnswersChallenge(answer))
        SendAll(client, "HTTP/1.1 302 Moved\r\nLocation: /next\r\n" + keep + "\r\n");
      else
        SendAll(client, "HTTP/1.1 401 No\r\nContent-Length: 0\r\n\r\n");
    }
  });
  client->RequestVer = "1.1";
  client->URL = ntlm.Url("/ntlm");
  client->Username = "user";
  client->Password = "SecREt01";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "next");
  ASSERT_EQ(ntlm.Requests().size(), 4u);
  EXPECT_EQ(Field(ntlm.Requests()[3], "Authorization"), "");

  HttpPeer basic([&](int, SOCKET client) {
    const std::string request = basic.ReadRequest(client);
    if (request.empty()) return;
    const bool answered = !Field(request, "Authorization").empty();
    if (request.rfind("GET /next ", 0) == 0)
      SendAll(client, answered ? "HTTP/1.0 401 Stale\r\n\r\n" : "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    else
      SendAll(client, answered ? "HTTP/1.0 302 Moved\r\nLocation: /next\r\n\r\n" : kBasicChallenge);
  });
  client->RequestVer = "1.0";
  client->URL = basic.Url("/private");
  client->Password = "pass";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "nextok");
  ASSERT_EQ(basic.Requests().size(), 3u);
  EXPECT_EQ(Field(basic.Requests()[2], "Authorization"), "");
}

int WSAAPI NoHostName(char*, int) {
  sv::net::ws::WSASetLastError(WSAEFAULT);
  return SOCKET_ERROR;
}

// Makes the library's host name fail for one test.
struct NoHostNameScope {
  NoHostNameScope() {
    sv::net::ReplaceWinsockFunctionForTesting("gethostname", reinterpret_cast<void*>(&NoHostName));
  }
  ~NoHostNameScope() { sv::net::ReplaceWinsockFunctionForTesting("gethostname", nullptr); }
};

TEST_F(AuthFixture, AHostNameTheLibraryCannotGiveStaysEmpty) {
  NoHostNameScope failing;
  HttpPeer basic([&](int, SOCKET client) {
    const std::string request = basic.ReadRequest(client);
    if (request.empty()) return;
    SendAll(client, Field(request, "Authorization") == "Basic dXNlcjpwYXNz"
                        ? "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nin"
                        : kBasicChallenge);
  });
  client->URL = "http://user:pass@127.0.0.1:" + basic.PortText() + "/private";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);

  HttpPeer ntlm([&](int, SOCKET client) {
    NtlmServer(ntlm, client, "401", "Authorization", "WWW-Authenticate", ChallengeMessage());
  });
  client->URL = ntlm.Url("/ntlm");
  client->Username = "user";
  client->Password = "SecREt01";
  client->Get();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "inntlm");
  ASSERT_EQ(ntlm.Requests().size(), 3u);
  // The authenticate message names no workstation.
  const std::string message3 = sv::net::Base64Decode(Field(ntlm.Requests()[2], "Authorization").substr(5));
  ASSERT_GE(message3.size(), 52u);
  EXPECT_EQ(Read16(message3, 44), 0u);
}

TEST_F(AuthFixture, AnEarlyChallengeDuringALargePostGoesOutOnANewConnection) {
  // Far more than both ends' socket buffers hold: the body cannot be all
  // out when the challenge arrives.
  const std::string body(24u << 20, 'p');
  HttpPeer server([&](int index, SOCKET client) {
    if (index == 0) {
      std::string header;
      char byte;
      while (header.find("\r\n\r\n") == std::string::npos && recv(client, &byte, 1, 0) == 1) header += byte;
      SendAll(client, "HTTP/1.1 401 Ask\r\nWWW-Authenticate: Basic realm=\"r\"\r\nContent-Length: 0\r\n\r\n");
      // Goes on reading the body until the client gives the connection up.
      nettest::ReadAll(client, body.size());
      return;
    }
    const std::string request = server.ReadRequest(client);
    if (request.empty()) return;
    SendAll(client, Field(request, "Authorization") == "Basic dXNlcjpwYXNz" &&
                            request.size() > body.size() && request.compare(request.size() - body.size(),
                                                                            body.size(), body) == 0
                        ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nin"
                        : "HTTP/1.1 400 Bad\r\nContent-Length: 0\r\n\r\n");
  });
  StringByteStream sent;
  sent.Write(body.data(), body.size());
  sent.Seek(0);
  client->SendStream = &sent;
  client->RequestVer = "1.1";
  client->URL = server.Url("/upload");
  client->Username = "user";
  client->Password = "pass";
  client->Post();
  EXPECT_EQ(client->StatusCode(), 200);
  EXPECT_EQ(received.Data(), "in");
  EXPECT_EQ(server.Accepts(), 2);
}

}  // namespace
