// Files dragged from the desktop onto a window or a control.
//
// A FileDrops object makes its target take drops of local files of the
// declared file types it accepts (a type without extensions, such as "any",
// takes every file and folder) and hands their paths, as byte strings in the
// order dragged, to DropObject. Drags that carry no accepted file are refused
// (the pointer shows that nothing can be dropped). The object belongs to
// its target.
#pragma once

#include <QObject>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QWidget;

namespace fw {

class FileDrops : public QObject {
 public:
  explicit FileDrops(QWidget* target);
  // Accepts files of the declared type of that name too; an unknown name adds nothing.
  void AcceptFileDrop(std::string_view fileTypeName);
  // The accepted local files that the drag carries.
  std::vector<std::string> acceptedPaths(const QMimeData& data) const;

  std::function<void(const std::vector<std::string>& paths)> DropObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool anyFile_ = false;
  std::vector<std::string> extensions_;  // with their dots
};

}  // namespace fw
