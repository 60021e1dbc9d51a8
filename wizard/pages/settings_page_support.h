#pragma once

#include <QFont>
#include <QString>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <qcoro/qcorotask.h>

class CWizardDlg;
class CWizardPage;
class QLabel;
class QWidget;

// What the settings pages (static IP, accounts, wireless) share besides their checks.

// The frame's text font, in which the settings pages show what the user types and chooses.
QFont entryFont(const CWizardDlg& frame);
void applyEntryFont(const CWizardDlg& frame, std::initializer_list<QWidget*> controls);

// Puts the picture named by key in section "OSTBACKGROUND" into the picture control. A file
// that cannot be read leaves the control empty, without a word to the user.
bool showLabelImage(const CWizardPage& page, QLabel* picture, const QString& key);

// The PPTP, L2TP and BigPond pages show the frame's WAN-type list with their own type chosen in
// it, however they were reached; pictures of the pages leave it as it is.
void showWanTypeListFor(const CWizardPage& page);

// Shows the message of key in the frame's notice box, modal for the user until OK. Nothing waits
// for it: the page has decided to stay where it is.
void tellUser(const CWizardPage& page, const QString& key);

// Reads the attributes from the router for a page just shown, with Next and Back locked
// meanwhile (Close stays as it is): the router's answer, or nothing when the page's work was
// cancelled.
QCoro::Task<std::optional<std::vector<std::string>>> readRouterOnEntry(CWizardPage& page,
                                                                      std::vector<const char*> ids, unsigned wait);
