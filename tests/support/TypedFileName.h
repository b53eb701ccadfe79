// A file dialog answered as a user does: the path typed into its name field,
// then the accept button. (Selecting the file instead leaves the field as it
// was once the field has the focus, and the dialog then accepts nothing.)
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// False when the dialog has no name field to type into.
inline bool AcceptTypedFileName(QFileDialog& dialog, const QString& path) {
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  if (!name) return false;
  name->setText(path);
  QMetaObject::invokeMethod(&dialog, "accept", Qt::DirectConnection);
  return true;
}
