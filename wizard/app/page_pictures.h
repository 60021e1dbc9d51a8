#pragma once

#include <QString>
#include <QStringList>

class CWizardDlg;

// Writes a picture of the frame on each of its pages as DIR/PREFIX-pageNN.png and returns to
// the page shown before. Returns the files written.
QStringList writePagePictures(CWizardDlg& frame, const QString& directory, const QString& prefix);
