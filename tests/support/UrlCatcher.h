// Takes the addresses that the program hands to the browser, for one scheme.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <string>
#include <vector>

class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  explicit UrlCatcher(const char* scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "open");
  }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(scheme_); }
  std::vector<std::string> opened;

 public slots:
  void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }

 private:
  QString scheme_;
};
