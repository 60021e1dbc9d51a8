#pragma once

#include <QString>

class CWizardApp;
class CWizardDlg;
class CWizardPage;
class QWidget;

// What screen readers say for the frame, its pages and the controls whose words are pictures
// (skinned buttons, label pictures, fields captioned by a picture): the words of the language
// folder's section OSTNAMES, which the pictures were drawn from.
namespace control_names {

// The words of key, empty when the language folder has none.
QString spoken(const CWizardApp& app, const QString& key);

// Names control by key; a skinned button without the key keeps its template caption. An
// address control gives its name to its four fields.
void name(QWidget* control, const CWizardApp& app, const QString& key);

// Names the frame's own controls.
void nameFrame(CWizardDlg& frame);
// Names the page by its title, and its controls.
void namePage(CWizardPage& page);

}  // namespace control_names
