// Serves the portal's sign-in and main pages over the small organisation on a loopback port, for the browser
// test: builds the portal folder in the folder it is given, prints "PORT <n>" and runs until its standard input
// closes.
#include <iostream>
#include <string>

#include "core/session/LoginFrm.h"
#include "core/session/MainModule.h"
#include "pages/Main.h"
#include "platform/web/Application.h"
#include "platform/web/HttpServer.h"
#include "tests/support/SmallOrganisation.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: main_page_server FOLDER\n";
    return 2;
  }
  const std::filesystem::path root = argv[1];
  org_test::WritePortalFolder(root);
  web::ServerOptions o;
  o.Port = 0;
  o.BindAddress = "127.0.0.1";
  o.Title = "Korvel portal";
  o.StartPath = root;
  o.TempPath = root / "temp";
  web::HttpServer server(o, web::AppClasses{web::MainModuleClass<TUniMainModule>(), web::FormClass<TLoginForm>(),
                                           web::FormClass<TMainForm>()});
  server.Start();
  std::cout << "PORT " << server.Port() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  server.Stop();
  return 0;
}
