#include "app/template_loader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPushButton>
#include <QWidget>
#include <QXmlStreamReader>

#include <memory>

#include "app/resource_module.h"
#include "controls/ip_address_ctrl.h"
#include "controls/shaded_progress_ctrl.h"
#include "controls/sk_hyper.h"
#include "controls/sk_tab_ctrl.h"
#include "controls/skin_button.h"
#include "controls/skin_label.h"

namespace {

// The templates are Designer forms of absolutely placed controls. They are read here rather than
// by Qt's form loader, which brings three libraries (its own and OpenGL's two) into every start.
// What the forms hold: widgets of the classes below, nested; properties of the types below;
// Designer's bookkeeping (class, custom widgets, resources, connections), which is skipped.

QWidget* makeWidget(QStringView className, QWidget* parent)
{
    if (className == u"CSkinButton")
        return new CSkinButton(parent);
    if (className == u"CSkinLabel")
        return new CSkinLabel(parent);
    if (className == u"CSKHyper")
        return new CSKHyper(parent);
    if (className == u"CSKTabCtrl")
        return new CSKTabCtrl(parent);
    if (className == u"CShadedProgressCtrl")
        return new CShadedProgressCtrl(parent);
    if (className == u"CIPAddressCtrl")
        return new CIPAddressCtrl(parent);
    if (className == u"QLabel")
        return new QLabel(parent);
    if (className == u"QLineEdit")
        return new QLineEdit(parent);
    if (className == u"QPushButton")
        return new QPushButton(parent);
    if (className == u"QCheckBox")
        return new QCheckBox(parent);
    if (className == u"QComboBox")
        return new QComboBox(parent);
    // QWidget, and a class this program does not know, which keeps its place as a bare widget.
    return new QWidget(parent);
}

class FormReader {
public:
    explicit FormReader(QIODevice* device) : xml_(device) {}

    // The form's top widget as a child of parent; null when the form cannot be read.
    QWidget* read(QWidget* parent)
    {
        std::unique_ptr<QWidget> form;
        if (xml_.readNextStartElement() && xml_.name() == u"ui") {
            while (xml_.readNextStartElement()) {
                if (xml_.name() == u"widget" && form == nullptr)
                    form.reset(readWidget(parent));
                else
                    xml_.skipCurrentElement();
            }
        }
        if (!xml_.hasError() && form == nullptr)
            xml_.raiseError(QStringLiteral("no form in it"));
        if (xml_.hasError())
            return nullptr;
        return form.release();
    }

    QString problem() const { return QStringLiteral("line %1: %2").arg(xml_.lineNumber()).arg(xml_.errorString()); }

private:
    // At a <widget> start: the widget, its properties and its children.
    QWidget* readWidget(QWidget* parent)
    {
        const auto attributes = xml_.attributes();
        QWidget* widget = makeWidget(attributes.value(QLatin1String("class")), parent);
        widget->setObjectName(attributes.value(QLatin1String("name")).toString());
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"property")
                readProperty(*widget);
            else if (xml_.name() == u"widget")
                readWidget(widget);
            else
                xml_.skipCurrentElement();
            if (xml_.hasError())
                break;
        }
        return widget;
    }

    // At a <property> start: sets it on widget. A property with stdset="0" is kept as a dynamic
    // property; one the widget lacks otherwise is passed over.
    void readProperty(QWidget& widget)
    {
        const QByteArray name = xml_.attributes().value(QLatin1String("name")).toLatin1();
        const bool standard = xml_.attributes().value(QLatin1String("stdset")) != u"0";
        if (!xml_.readNextStartElement()) {
            xml_.raiseError(QStringLiteral("property %1 without a value").arg(QLatin1String(name)));
            return;
        }
        const QMetaObject* meta = widget.metaObject();
        const int index = standard ? meta->indexOfProperty(name.constData()) : -1;
        if (standard && index < 0) {
            xml_.skipCurrentElement();  // the value
            xml_.skipCurrentElement();  // the property
            return;
        }
        const QVariant value = readValue(index >= 0 ? meta->property(index) : QMetaProperty());
        // From the value's end on to the property's.
        xml_.skipCurrentElement();
        if (xml_.hasError())
            return;
        if (value.isValid())
            widget.setProperty(name.constData(), value);
    }

    // At the value's start element; leaves the reader at the value's end element.
    QVariant readValue(const QMetaProperty& property)
    {
        const QStringView type = xml_.name();
        if (type == u"string")
            return xml_.readElementText();
        if (type == u"bool")
            return xml_.readElementText() == u"true";
        if (type == u"number")
            return number(xml_.readElementText());
        if (type == u"rect")
            return rect();
        if (type == u"font")
            return font();
        if (type == u"enum" || type == u"set")
            return enumValue(property, xml_.readElementText());
        xml_.raiseError(QStringLiteral("values of type %1 are not read").arg(type));
        return {};
    }

    QVariant number(const QString& text)
    {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok)
            xml_.raiseError(QStringLiteral("%1 is no number").arg(text));
        return value;
    }

    QRect rect()
    {
        int x = 0, y = 0, width = 0, height = 0;
        while (xml_.readNextStartElement()) {
            const QStringView part = xml_.name();
            int* target = part == u"x" ? &x : part == u"y" ? &y : part == u"width" ? &width : part == u"height" ? &height : nullptr;
            if (target == nullptr) {
                xml_.skipCurrentElement();
                continue;
            }
            *target = number(xml_.readElementText()).toInt();
        }
        return {x, y, width, height};
    }

    // Only what the form names is set, so the rest still follows the parent's font.
    QFont font()
    {
        QFont font;
        while (xml_.readNextStartElement()) {
            const QStringView part = xml_.name();
            const QString text = xml_.readElementText();
            if (part == u"family")
                font.setFamilies({text});
            else if (part == u"pointsize")
                font.setPointSize(number(text).toInt());
            else if (part == u"bold")
                font.setBold(text == u"true");
            else if (part == u"italic")
                font.setItalic(text == u"true");
            else if (part == u"underline")
                font.setUnderline(text == u"true");
        }
        return font;
    }

    // "Scope::Key" or "Scope::A|Scope::B", as Designer writes them, through the property's enum.
    QVariant enumValue(const QMetaProperty& property, const QString& text)
    {
        if (!property.isValid() || !property.isEnumType()) {
            xml_.raiseError(QStringLiteral("%1 is no enumeration").arg(QLatin1String(property.name())));
            return {};
        }
        QStringList keys;
        for (const QString& key : text.split(QLatin1Char('|')))
            keys.append(key.section(QStringLiteral("::"), -1).trimmed());
        bool ok = false;
        const QMetaEnum enumeration = property.enumerator();
        const int value = enumeration.isFlag() ? enumeration.keysToValue(keys.join(QLatin1Char('|')).toLatin1().constData(), &ok)
                                               : enumeration.keyToValue(keys.value(0).toLatin1().constData(), &ok);
        if (!ok) {
            xml_.raiseError(QStringLiteral("%1 is no value of %2").arg(text, QLatin1String(enumeration.name())));
            return {};
        }
        return QVariant(property.metaType(), &value);
    }

    QXmlStreamReader xml_;
};

}  // namespace

namespace template_loader {

QWidget* load(const QString& root, int id, QWidget* parent)
{
    const QString name = QStringLiteral("/templates/%1.ui").arg(id);
    QFile file(root + name);
    if (!file.open(QIODevice::ReadOnly)) {
        file.setFileName(ResourceModule::builtinRoot() + name);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
    }
    FormReader reader(&file);
    QWidget* form = reader.read(parent);
    if (form == nullptr)
        qWarning("ostsetup: the dialog template %s cannot be read: %s", qPrintable(file.fileName()), qPrintable(reader.problem()));
    if (form != nullptr && parent != nullptr) {
        form->setGeometry(parent->rect());
        form->setAutoFillBackground(false);
    }
    return form;
}

}  // namespace template_loader
