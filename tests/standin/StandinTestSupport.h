#pragma once
// Talking to the stand-in as a client would: one exchange over a fresh TLS connection that
// trusts the build's test CA, with what arrived written down piece by piece (the status line
// and the length the answer promised, each piece of its body, the library's error).

#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace standintest {

inline const std::string kCa = LUMARET_STANDIN_CERTS_DIR "ca.pem";
inline const std::string kOtherCa = LUMARET_STANDIN_CERTS_DIR "other-ca.pem";
inline const std::string kPass = "Kq7-stand-in-pass-20";
inline const std::string kForm = "application/x-www-form-urlencoded";

struct Exchange {
  bool completed = false;   // a whole answer arrived
  int status = -1;          // from the status line, -1 when none came
  std::string promised;     // its Content-Length, empty without one
  std::string contentType;  // its Content-Type, empty without one
  std::string body;
  std::vector<std::size_t> pieces;  // the body's sizes as they were read
  httplib::Error error = httplib::Error::Success;
  long long ms = 0;         // how long the exchange took
};

struct Call {
  std::string method = "POST";
  std::string path = "/reg/";
  std::string body;
  std::string type = kForm;
  std::string host = "127.0.0.1";
  std::string ca = kCa;
  long readTimeoutMs = 5000;
  // Off only where the library's own check cannot be used: it reads past the 4-byte IPv4
  // names of a certificate when the host is an IPv6 address.
  bool verify = true;
};

inline Exchange exchange(int port, const Call& call) {
  httplib::SSLClient client(call.host, port);
  client.set_ca_cert_path(call.ca.c_str());
  client.enable_server_certificate_verification(call.verify);
  client.set_connection_timeout(5, 0);
  client.set_read_timeout(call.readTimeoutMs / 1000, (call.readTimeoutMs % 1000) * 1000);
  client.set_keep_alive(false);

  Exchange out;
  httplib::Request request;
  request.method = call.method;
  request.path = call.path;
  request.body = call.body;
  if (!call.body.empty()) request.set_header("Content-Type", call.type);
  request.response_handler = [&out](const httplib::Response& response) {
    out.status = response.status;
    if (response.has_header("Content-Length")) out.promised = response.get_header_value("Content-Length");
    if (response.has_header("Content-Type")) out.contentType = response.get_header_value("Content-Type");
    return true;
  };
  request.content_receiver = [&out](const char* data, std::size_t length, std::uint64_t, std::uint64_t) {
    out.body.append(data, length);
    out.pieces.push_back(length);
    return true;
  };
  const auto start = std::chrono::steady_clock::now();
  httplib::Result result = client.send(request);
  out.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  out.completed = static_cast<bool>(result);
  out.error = result.error();
  return out;
}

inline Exchange signup(int port, const std::string& body) {
  Call call;
  call.body = body;
  return exchange(port, call);
}

inline Exchange control(int port, const std::string& path, const std::string& json,
                        const std::string& method = "POST") {
  Call call;
  call.method = method;
  call.path = path;
  call.body = json;
  call.type = "application/json";
  return exchange(port, call);
}

}  // namespace standintest
