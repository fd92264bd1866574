// kr_service as a program: started with --home in a temporary folder on a free port.
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "core/entities/Entities.h"
#include "platform/datetime/Clock.h"
#include "platform/db/Connection.h"
#include "platform/ini/IniFile.h"
#include "platform/orm/ObjectManager.h"
#include "platform/orm/SQLGeneratorRegister.h"
#include "platform/orm/SchemaGenerator.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The child gets this program's own environment, so KR_BUILD_DIR and PATH reach kr_service
// unchanged.
extern char** environ;

namespace {

// The program path is built from KR_BUILD_DIR when it is set, otherwise from the current folder,
// so the tests must run from the build folder when the variable is absent.
fs::path ServicePath() {
  const char* build = std::getenv("KR_BUILD_DIR");
  return fs::path(build ? build : ".") / "programs" / "kr_service";
}

// One run of kr_service with its output in files of the folder.
class Service {
 public:
  // Standard output and standard error go to stdout.txt and stderr.txt in dir and are truncated at
  // each start, so two Services sharing a folder overwrite each other's output. If the spawn
  // fails, the pid stays -1 and Started reports false.
  Service(const TempFolder& dir, std::vector<std::string> args) : dir_(dir) {
    std::vector<std::string> argv{ServicePath().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    // raw points into the strings held by argv, so argv must stay unchanged until posix_spawn has
    // used them. The trailing nullptr ends the list, as exec requires.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn reports failure through its return value, not errno. pid_ is reset in case the
    // call wrote to it.
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // A child that Wait already saw end has been reaped and is not signalled again. A running one is
  // killed and reaped so that no zombie or stray process outlives the test.
  ~Service() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit status once the program has ended within `limit`; nullopt while it runs.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!status_ && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    return status_;
  }
  // This reads the file each time, so it shows everything written up to now.
  std::string Err() const { return dir_.Read("stderr.txt"); }

 private:
  // Only a reference is held: the TempFolder must outlive the Service, which is why each test
  // declares its folders before its Services.
  const TempFolder& dir_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Any HTTP answer counts, whatever its status. A refused connection, a 2 s timeout or any other
// Poco error gives false and leaves *status as it was. Up to 1 MiB of the body is read and
// discarded so that the exchange completes.
bool Answers(int port, int* status) {
  try {
    Poco::Net::HTTPClientSession client("127.0.0.1", static_cast<Poco::UInt16>(port));
    client.setTimeout(Poco::Timespan(2, 0));
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/");
    client.sendRequest(request);
    Poco::Net::HTTPResponse response;
    client.receiveResponse(response).ignore(1 << 20);
    *status = response.getStatus();
    return true;
  } catch (const Poco::Exception&) {
    return false;
  }
}

// The status of GET / once the service answers (within 10 s); 0 when it never did or ended first.
int StatusOnceServing(Service& service, int port) {
  // The status stays 0 unless an attempt gets an answer, so a service that never answers within 10
  // s yields 0.
  int status = 0;
  const auto until = std::chrono::steady_clock::now() + 10s;
  // Connection attempts repeat every 20 ms, because the port only starts accepting some time after
  // the spawn.
  while (!Answers(port, &status) && std::chrono::steady_clock::now() < until) {
    if (service.Wait(0ms)) return 0;
    std::this_thread::sleep_for(20ms);
  }
  return status;
}

// What kr_service needs in its start folder: the language folder and Server.ini on a free port (returned).
int PrepareHome(TempFolder& home) {
  fs::create_directory(home / "Languages");
  // The port is free when chosen but not held, so another process could take it before the service
  // binds.
  const int port = FreePort();
  home.Write("Server.ini", "[Server]\nPort=" + std::to_string(port) + "\n");
  return port;
}

}  // namespace

TEST(KrService, ServesAndStopsOnSigtermWithinSeconds) {
  ASSERT_TRUE(fs::exists(ServicePath())) << ServicePath();
  TempFolder home;
  const int port = PrepareHome(home);
  // Each signal gets a fresh run in the same folder, so the second run also starts over the files
  // the first one wrote.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    Service service(home, {"--home", home.path().string()});
    ASSERT_TRUE(service.Started());
    EXPECT_EQ(StatusOnceServing(service, port), 200) << service.Err();
    kill(service.Pid(), sig);
    const auto code = service.Wait(5s);
    ASSERT_TRUE(code) << "still running 5 s after the signal";
    // A clean stop on either signal must exit with 0, not with 128 plus the signal number.
    EXPECT_EQ(*code, 0) << service.Err();
  }
  // After the runs, Server.ini is expected to hold the Russian language file path and a column
  // width of 255, and that language file is expected to exist.
  const ini::IniFile ini(home / "Server.ini");
  EXPECT_EQ(ini.ReadString("Config", "Language", ""), (home / "Languages" / "Russian.ini").string());
  EXPECT_EQ(ini.ReadInteger("Settings", "DefaultStringColWidth", 0), 255);
  EXPECT_TRUE(fs::exists(home / "Languages" / "Russian.ini"));
}

TEST(KrService, BadInputEndsWithOneLineNamingTheCause) {
  ASSERT_TRUE(fs::exists(ServicePath())) << ServicePath();
  TempFolder certs;
  // A key under a pass phrase, made by the openssl command line.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -subj /CN=localhost -passout pass:right"
                           " -keyout '" + (certs / "key.pem").string() + "' -out '" + (certs / "cert.pem").string() +
                           "' >/dev/null 2>&1";
  // This needs the openssl command on PATH. The key is encrypted with the pass phrase "right",
  // which the SSL cases either give or get wrong.
  ASSERT_EQ(std::system(make.c_str()), 0);
  // Port 0 lets the system choose. The socket stays open for the whole test, so its port stays in
  // use for the "port in use" case.
  Poco::Net::ServerSocket busy(Poco::Net::SocketAddress("127.0.0.1", 0));
  const std::string ssl = "[SSL]\nEnableSSL=1\nCertFile=" + (certs / "cert.pem").string() +
                          "\nKeyFile=" + (certs / "key.pem").string() + "\n";
  const struct {
    const char* what;
    bool languages;
    std::string ini;
    std::string mentions;
  } cases[] = {
      {"missing language folder", false, "", "Languages"},
      {"port in use", true, "[Server]\nPort=" + std::to_string(busy.address().port()) + "\n", "[Server] Port"},
      {"wrong pass phrase", true, ssl + "SSLPassword=wrong\n", "[SSL] SSLPassword"},
      {"missing certificate", true,
       "[SSL]\nEnableSSL=1\nCertFile=" + (certs / "none.pem").string() + "\nKeyFile=" + (certs / "key.pem").string() +
           "\nSSLPassword=right\n",
       "[SSL] CertFile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home;
    if (c.languages) fs::create_directory(home / "Languages");
    std::string ini = c.ini;
    // A case without its own [Server] section gets a free port first, so the only fault that can
    // stop the start is the one the case is about.
    if (ini.find("[Server]") == std::string::npos) ini = "[Server]\nPort=" + std::to_string(FreePort()) + "\n" + ini;
    home.Write("Server.ini", ini);
    Service service(home, {"--home", home.path().string()});
    const auto code = service.Wait(10s);
    ASSERT_TRUE(code) << "still running";
    EXPECT_NE(*code, 0);
    const std::string err = service.Err();
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
    if (!c.languages) {
      // For the missing folder, the message must name the full path, not just the word
      // "Languages".
      EXPECT_NE(err.find((home / "Languages").string()), std::string::npos) << err;
    }
    // Each failure must be reported as exactly one line.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The correct pass phrase must never be echoed, even in the cases where it is configured.
    EXPECT_EQ(err.find("right"), std::string::npos) << err;
  }
  TempFolder none;
  // The home folder itself does not exist, so the start must fail and name that path.
  Service missingHome(none, {"--home", (none / "nowhere").string()});
  const auto code = missingHome.Wait(5s);
  ASSERT_TRUE(code);
  EXPECT_NE(*code, 0);
  EXPECT_NE(missingHome.Err().find("nowhere"), std::string::npos);
}

// --node N: 0 to 255 starts that node (the monitor page names it); anything else is the usage message, exit 2, and
// nothing is started in the folder.
TEST(KrService, NodeNumberFromTheCommandLine) {
  ASSERT_TRUE(fs::exists(ServicePath())) << ServicePath();
  const struct {
    std::vector<std::string> node;
    int started;  // the node number, or -1: refused
  } cases[] = {{{"--node", "0"}, 0},  {{"--node", "2"}, 2},   {{"--node=255"}, 255}, {{"--node", "256"}, -1},
               {{"--node", "-1"}, -1}, {{"--node", "x"}, -1}, {{"--node"}, -1},      {{"--node="}, -1},
               {{"--node", " 1"}, -1}};
  for (const auto& c : cases) {
    // The last argument labels each case, which is enough because each case's final word differs.
    SCOPED_TRACE(c.node.back());
    TempFolder home;
    const int port = PrepareHome(home);
    std::vector<std::string> args{"--home", home.path().string()};
    args.insert(args.end(), c.node.begin(), c.node.end());
    Service service(home, args);
    ASSERT_TRUE(service.Started());
    if (c.started < 0) {
      const auto code = service.Wait(5s);
      ASSERT_TRUE(code) << "still running";
      EXPECT_EQ(*code, 2);
      EXPECT_NE(service.Err().find("usage: kr_service [--home DIR] [--node N]"), std::string::npos) << service.Err();
      // temp and log are absent after a refused number, so the arguments are checked before
      // anything is created in the folder.
      EXPECT_FALSE(fs::exists(home / "temp"));
      EXPECT_FALSE(fs::exists(home / "log"));
      continue;
    }
    ASSERT_EQ(StatusOnceServing(service, port), 200) << service.Err();
    Poco::Net::HTTPClientSession client("127.0.0.1", static_cast<Poco::UInt16>(port));
    Poco::Net::HTTPRequest request(Poco::Net::HTTPRequest::HTTP_GET, "/server");
    client.sendRequest(request);
    Poco::Net::HTTPResponse response;
    std::string monitor;
    Poco::StreamCopier::copyToString(client.receiveResponse(response), monitor);
    // The monitor page at /server must show the node as "Node: N" followed directly by a tag, so
    // that 2 does not match 25 or 255.
    EXPECT_NE(monitor.find("Node: " + std::to_string(c.started) + "<"), std::string::npos) << monitor;
    kill(service.Pid(), SIGTERM);
    const auto code = service.Wait(5s);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << service.Err();
  }
}

// A second server started in a running server's folder stops before it touches the folder, whether it would
// listen on the same port or (after the port was changed in Server.ini) on another; the live sessions' folders
// and uploads stay, and the first server goes on serving.
TEST(KrService, SecondServerInTheSameFolderStopsAndLeavesTheSessions) {
  ASSERT_TRUE(fs::exists(ServicePath())) << ServicePath();
  TempFolder home;
  const int port = PrepareHome(home);
  Service first(home, {"--home", home.path().string()});
  ASSERT_TRUE(first.Started());
  ASSERT_EQ(StatusOnceServing(first, port), 200) << first.Err();
  // A live session's folder with its upload.
  const fs::path session = home / "temp" / std::string(32, 'a');
  fs::create_directories(session);
  { std::ofstream(session / "upload.txt") << "kept"; }

  const struct {
    const char* what;
    int port;
  } cases[] = {{"same port", port}, {"another port", FreePort()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first server keeps listening on its original port even after the file names another one.
    home.Write("Server.ini", "[Server]\nPort=" + std::to_string(c.port) + "\n");
    TempFolder output;
    // The second server writes its output into another folder, because writing into home would
    // truncate the first server's stdout.txt and stderr.txt.
    Service second(output, {"--home", home.path().string()});
    const auto code = second.Wait(10s);
    ASSERT_TRUE(code) << "the second server still runs";
    EXPECT_NE(*code, 0);
    const std::string err = second.Err();
    EXPECT_NE(err.find(home.path().string()), std::string::npos) << err;
    // The one-line message must name the folder and the running server's pid.
    EXPECT_NE(err.find("pid " + std::to_string(first.Pid())), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(fs::exists(session / "upload.txt"));
  }
  // The first server must still answer after both refused starts.
  EXPECT_EQ(StatusOnceServing(first, port), 200) << first.Err();
}

// A link planted as the lock file, to a copy of the database or to Server.ini: the start stops with one line
// naming the lock file, and the file the link names keeps every byte.
TEST(KrService, ALinkAsTheLockFileStopsTheStartAndLeavesItsTarget) {
  ASSERT_TRUE(fs::exists(ServicePath())) << ServicePath();
  for (const char* target : {"Korvel.fdb", "Server.ini"}) {
    SCOPED_TRACE(target);
    TempFolder home;
    PrepareHome(home);
    // The explicit length 16 keeps the NUL that ends the SQLite header text. The 4096 bytes after
    // it give a body whose every byte is compared after the start fails.
    home.Write("Korvel.fdb", std::string("SQLite format 3\0", 16) + std::string(4096, 'd'));
    const std::string before = home.Read(target);
    fs::create_directory(home / "temp");
    const fs::path lock = home / "temp" / ".kr_service.lock";
    // The lock file path is made a symbolic link to the target, inside temp, before any server
    // runs.
    fs::create_symlink(home / target, lock);
    Service service(home, {"--home", home.path().string()});
    const auto code = service.Wait(10s);
    ASSERT_TRUE(code) << "the server started";
    EXPECT_NE(*code, 0);
    const std::string err = service.Err();
    EXPECT_NE(err.find(lock.string()), std::string::npos) << err;
    EXPECT_NE(err.find("link"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(home.Read(target), before);
    // The target keeps every byte and the link is left in place.
    EXPECT_TRUE(fs::is_symlink(lock));
  }
}

// A stop while the reminder run waits for a mail server that took the connection and never says a word: the
// program ends within seconds, and the message whose reminder never went out is not recorded as reminded.
TEST(KrService, StopEndsAReminderRunThatWaitsForAMailServer) {
  ASSERT_TRUE(fs::exists(ServicePath())) << ServicePath();
  TempFolder home;
  const int port = PrepareHome(home);
  int unread = 0;
  {
    db::ConnectionParams p;
    p.ProviderName = "SQLite";
    p.Database = (home / "org.sqlite").string();
    p.Options["ForceCreateDatabase"] = "True";
    db::Connection org = db::Connection::Open(p);
    std::vector<const orm::TableInfo*> tables;
    // ForEach visits each entity type of the server model, so every table the service may query
    // exists in the new file.
    TServerModel::ForEach([&]<class E>() { tables.push_back(&orm::MappingOf<E>()); });
    orm::CreateTables(org, *orm::TSQLGeneratorRegister::Instance().GetGenerator("SQLite"), tables);
    orm::TObjectManager m(org, "SQLite");
    TLiteUsersList user;
    user.UserName = "ivanov";
    m.Save(user);
    TLiteWorker worker;
    worker.WorkerName = "Ivanov";
    worker.WorkerUserId = user.Id;
    m.Save(worker);
    TLiteWorkerContact contact{0, worker.Id, 2, "ivanov@example.test", std::nullopt};
    m.Save(contact);
    TLiteMessages message;
    message.FromUserId = 999;
    message.ToUserId = user.Id;
    message.MessageName = "hello";
    message.ActionDateTime = datetime::Now() - 1.0 / 24;
    m.Save(message);
    // Save assigns the id; it is kept to look up in Reminders.ini after the stop.
    unread = message.Id;
  }
  // This socket listens but accepts nothing until the test does, so the service's mail connection
  // lands here and is never greeted.
  Poco::Net::ServerSocket silent(Poco::Net::SocketAddress("127.0.0.1", 0));
  // The CheckMessagesMinutes value 3600000 gives a first reminder run at once and none after it
  // for an hour, as the module tests show.
  ini::IniFile(home / "Server.ini").Update([&](ini::IniFile& f) {
    f.WriteInteger("DB", "DatabaseType", 6);
    f.WriteString("DB", "DatabaseName", (home / "org.sqlite").string());
    f.WriteInteger("Mail", "CheckMessages", 1);
    f.WriteInteger("Mail", "CheckMessagesMinutes", 3600000);
    f.WriteString("Mail", "FromAddress", "portal@korvel.test");
    f.WriteString("Mail", "SMTPHost", "127.0.0.1");
    f.WriteInteger("Mail", "SMTPPort", silent.address().port());
    f.WriteInteger("Mail", "UseTLS", 1);
    f.WriteInteger("Mail", "SMTPAuthType", 1);
  });
  Service service(home, {"--home", home.path().string()});
  ASSERT_TRUE(service.Started());
  EXPECT_EQ(StatusOnceServing(service, port), 200) << service.Err();
  // The run has begun once its connection comes in; it is taken and never answered.
  ASSERT_TRUE(silent.poll(Poco::Timespan(20, 0), Poco::Net::Socket::SELECT_READ)) << service.Err();
  // taken keeps the accepted connection open and silent until the end of the test.
  Poco::Net::StreamSocket taken = silent.acceptConnection();
  kill(service.Pid(), SIGTERM);
  const auto code = service.Wait(5s);
  ASSERT_TRUE(code) << "still running 5 s after the signal";
  EXPECT_EQ(*code, 0) << service.Err();
  // There must be no entry under [Messages] for the message whose mail never went out.
  EXPECT_FALSE(ini::IniFile(home / "Reminders.ini").Find("Messages", std::to_string(unread)));
}
