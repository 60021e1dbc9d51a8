/*
 * Shows each page in turn, lets it paint, and saves a grab of the frame under a zero-padded
 * number, e.g. shot-page03.png for prefix "shot" and page 3. Pictures that fail to save are left
 * out of the returned list.
 */
#include "app/page_pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>

#include "app/wizard_dlg.h"
#include "logic/navigation_table.h"

QStringList writePagePictures(CWizardDlg& frame, const QString& directory, const QString& prefix)
{
    QDir().mkpath(directory);
    QStringList written;
    const int shown = frame.shownIndex();
    for (int i = 0; i < navigation::kPageCount; ++i) {
        frame.showPageOnly(i);
        QCoreApplication::processEvents();
        const QString file = QDir(directory).filePath(QStringLiteral("%1-page%2.png").arg(prefix).arg(i, 2, 10, QLatin1Char('0')));
        if (frame.grab().save(file))
            written.append(file);
    }
    frame.showPageOnly(shown);
    return written;
}
