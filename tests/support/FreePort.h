#pragma once
// A port for a server the test starts: the one pick of scripts/servers/free-port.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

// A port nothing holds, outside the ephemeral range, so no outgoing connection takes it before the server binds
// it on every interface.
inline int FreePort() {
  const char* source = std::getenv("KR_SOURCE_DIR");
  const std::string script =
      (std::filesystem::path(source ? source : ".") / "scripts" / "servers" / "free-port").string();
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(("'" + script + "'").c_str(), "r"), pclose);
  char line[16] = {};
  if (!out || !std::fgets(line, sizeof line, out.get())) throw std::runtime_error(script + " gave no port");
  return std::stoi(line);
}
