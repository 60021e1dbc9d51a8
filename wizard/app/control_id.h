#pragma once

#include <QString>
#include <QWidget>

// Controls keep their numeric identifiers as object names "IDC_<id>".
inline QString controlName(int id) { return QStringLiteral("IDC_%1").arg(id); }

template <class T = QWidget>
T* findControl(const QWidget* root, int id)
{
    return root == nullptr ? nullptr : root->findChild<T*>(controlName(id));
}
