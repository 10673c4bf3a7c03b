#include "platform/linux/qt_settings_store.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QSettings>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/platform_error.h"

namespace dw::platform::linux_backend {

QtSettingsStore::QtSettingsStore(std::string configFolder) : folder_(std::move(configFolder)) {
  if (folder_.empty()) {
    folder_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
  }
}

std::string QtSettingsStore::FileOf(const std::string& application,
                                    const std::string& section) const {
  return folder_ + "/" + application + "/" + section + ".ini";
}

std::string QtSettingsStore::Read(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& defaultValue) {
  const QSettings settings(QString::fromStdString(FileOf(application, section)),
                           QSettings::IniFormat);
  const QString name = QString::fromStdString(key);
  // A key stored with an empty value is still found and gives the empty text, not the default.
  if (!settings.contains(name)) return defaultValue;
  return settings.value(name).toString().toStdString();
}

void QtSettingsStore::Write(const std::string& application, const std::string& section,
                            const std::string& key, const std::string& value) {
  const std::string file = FileOf(application, section);
  const QString name = QString::fromStdString(key);
  const QString text = QString::fromStdString(value);
  {
    // Start-up stores back each option it has just read: a value already there leaves the file
    // alone, with no rewrite and no wait for the disk.
    const QSettings current(QString::fromStdString(file), QSettings::IniFormat);
    if (current.status() == QSettings::NoError && current.contains(name) &&
        current.value(name).toString() == text) {
      return;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
  if (error) throw PlatformError(error.message());
  // The settings are saved anew and renamed over the file, and a link there would be followed
  // to wherever it points: never written through one.
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    throw PlatformError(file + " is not a plain file; the settings were not saved.");
  }
  QSettings settings(QString::fromStdString(file), QSettings::IniFormat);
  settings.setValue(name, text);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    // QSettings keeps no reason; the folder's own access tells the usual one.
    const int code =
        ::access(std::filesystem::path(file).parent_path().c_str(), W_OK) == 0 ? EIO : errno;
    throw PlatformError(std::strerror(code));
  }
}

}  // namespace dw::platform::linux_backend
