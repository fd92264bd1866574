// The front end alone, for load tools run beside it (bench/web/front_vs_nginx): the framework's routes with no
// pages, so /assets/kr.js is the static asset and any other path a 404. Runs until SIGINT or SIGTERM.
//
//   web_front_server --port N [--cert FILE --key FILE --pass PHRASE]
#include <signal.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "platform/web/Application.h"
#include "platform/web/HttpServer.h"

int main(int argc, char** argv) {
  web::ServerOptions o;
  o.BindAddress = "127.0.0.1";
  o.MaxConnections = 2000;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--port") o.Port = std::stoi(v);
    else if (k == "--cert") o.CertFile = v;
    else if (k == "--key") o.KeyFile = v;
    else if (k == "--pass") o.KeyPassword = v;
  }
  o.EnableSSL = !o.CertFile.empty();
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);
  web::HttpServer server(o, web::AppClasses{});
  server.Start();
  std::cout << "listening on " << server.Port() << std::endl;
  int sig = 0;
  sigwait(&stop, &sig);
  server.Stop();
}
