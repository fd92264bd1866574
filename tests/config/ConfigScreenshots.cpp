// Pictures of the real settings window, every tab in Russian and in English, and the test-mail dialog, saved as
// PNG files in the build folder's screenshots/ for a person to look at. The test command runs this under Xvfb
// with the X11 platform, so the window is drawn as a desktop draws it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTabWidget>
#include <QThread>

#include <cstdlib>

#include "config/SendMailUnit.h"
#include "platform/ini/IniFile.h"
#include "tests/config/ConfigTestSupport.h"

namespace fs = std::filesystem;
using namespace configtest;

namespace {

fs::path ScreenshotFolder() {
  const char* build = std::getenv("KR_BUILD_DIR");
  fs::path folder = fs::path(build ? build : ".") / "screenshots";
  fs::create_directories(folder);
  return folder;
}

void Settle() {
  for (int i = 0; i < 10; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

// A picture a person can read: the right size and not one flat colour.
void ExpectDrawn(const QImage& image, QSize size) {
  EXPECT_EQ(image.size(), size);
  int dark = 0;
  for (int y = 0; y < image.height(); y += 2)
    for (int x = 0; x < image.width(); x += 2) dark += qGray(image.pixel(x, y)) < 100;
  EXPECT_GT(dark, 200) << "text and frames are drawn";
}

TEST(ConfigScreenshots, EveryTabInRussianAndEnglish) {
  App();
  ToolFolder folder;
  folder.CopyShippedLanguages();
  folder.Write("Server.ini",
               "[DB]\nDatabaseType=5\nDatabaseUserName=korvel\nDBPassword=secret\nServer=localhost\nPort=5432\n"
               "DatabaseName=korvel\n[SSL]\nCertFile=/etc/korvel/portal.pem\nKeyFile=/etc/korvel/portal.key\n");
  auto rec = std::make_shared<Recorder>();
  TMain window(TestEnvironment(folder, rec));
  window.move(0, 0);
  window.show();
  Settle();
  const char* tabs[] = {"portal", "database", "restrictions", "ssl", "mail"};
  for (const char* language : {"Russian", "English"}) {
    window.Box_Languages->setCurrentIndex(window.Box_Languages->findText(QString(language) + ".ini"));
    for (int tab = 0; tab < window.PageControl->count(); ++tab) {
      window.PageControl->setCurrentIndex(tab);
      Settle();
      const QImage image = window.grab().toImage();
      const fs::path file = ScreenshotFolder() / (std::string("config-") + language + "-" + tabs[tab] + ".png");
      ASSERT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
      ExpectDrawn(image, window.size());
    }
    TSendMailForm& dialog = *window.SendMailForm();
    dialog.show();
    Settle();
    const QImage image = dialog.grab().toImage();
    const fs::path file = ScreenshotFolder() / (std::string("config-") + language + "-sendmail.png");
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    ExpectDrawn(image, QSize(495, 219));
    dialog.hide();
  }
  EXPECT_TRUE(rec->Errors.empty());
}

}  // namespace
