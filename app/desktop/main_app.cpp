#include "app/desktop/main_app.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <climits>

#include "app/desktop/main_dialog.h"
#include "platform/profile.h"

std::string WithTrailingSlash(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

std::string CurrentFolder() {
  std::string buffer(PATH_MAX, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  buffer.resize(buffer.find('\0'));
  return buffer;
}

std::string ExecutableName() {
  QString path = QCoreApplication::applicationFilePath();
  return QFile::encodeName(QFileInfo(path).fileName()).toStdString();
}

bool CMainApp::InitInstance() {
  StartFolder = WithTrailingSlash(CurrentFolder());
  Profile profile(UserProfilePath(ExecutableName()));
  CMainDialog dialog(*this, profile);
  dialog.DoModal();
  return false;
}
