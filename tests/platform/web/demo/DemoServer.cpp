// Serves the demonstration pages on a loopback port for the browser tests: prints "PORT <n>" and runs until its
// standard input closes.
#include <iostream>
#include <string>

#include "platform/web/Application.h"
#include "platform/web/HttpServer.h"
#include "tests/platform/web/demo/DemoPages.h"

int main(int argc, char** argv) {
  web::ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.Title = "Korvel demo";
  o.TempPath = argc > 1 ? argv[1] : "/tmp/kr-demo-temp";
  if (argc > 2) o.AjaxTimeoutMs = std::stoi(argv[2]);
  web::HttpServer server(o, DemoClasses());
  server.Start();
  std::cout << "PORT " << server.Port() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  server.Stop();
  return 0;
}
