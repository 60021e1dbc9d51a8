#pragma once

#include <QString>

class QWidget;

// Dialog templates are Designer forms inside a resource module, named templates/<id>.ui.
namespace template_loader {

// Builds the form of template id from the module at root (the program's own template when the
// module lacks it) as a child of parent, filling it. Null when neither has the template.
QWidget* load(const QString& root, int id, QWidget* parent);

}  // namespace template_loader
