/*
 * Tests template_loader::load against Designer .ui files written into a temporary module folder,
 * and against every template the program and its language modules ship. Warnings swaps Qt's
 * message handler for its own lifetime and collects each message text into one static list that
 * all instances share, so a test clears that list before a load and inspects it afterwards.
 * TemplateFolder writes each given text to templates/<id>.ui under a fresh temporary root, and
 * form() wraps widget XML in a top-level form named IDD_1_form, 720 by 492. Each test loads an id
 * and then checks the controls found by their numbers, or checks that a failed load leaves no
 * widget behind and exactly one message that names the file and its fault.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

#include "app/control_id.h"
#include "app/resource_module.h"
#include "app/template_loader.h"
#include "controls/ip_address_ctrl.h"
#include "controls/sk_hyper.h"
#include "controls/skin_button.h"

namespace {

// Collects what Qt's message handler is told while it lives.
class Warnings {
public:
    // Installing a handler returns the one that was in place, so the destructor can put it back;
    // nested instances therefore restore the handlers in reverse order.
    Warnings() { previous_ = qInstallMessageHandler(&Warnings::take); }
    ~Warnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen()
    {
        // A function-local static, so it is one list for every instance and it outlives each of
        // them; constructing a Warnings does not empty it, and callers clear it themselves before
        // the load they check.
        static QStringList lines;
        return lines;
    }

private:
    // Every message type, debug included, is counted alike, and nothing is passed on to the
    // previous handler, so collected messages do not reach the output.
    static void take(QtMsgType, const QMessageLogContext&, const QString& text) { seen().append(text); }
    QtMessageHandler previous_ = nullptr;
};

// A module root in a folder, holding the templates given.
class TemplateFolder {
public:
    // For example, {500, text} gives <root>/templates/500.ui; WriteOnly truncates, so a repeated
    // id leaves only its last text, and a file that cannot be opened records a non-fatal failure
    // while the loop goes on.
    explicit TemplateFolder(const std::vector<std::pair<int, QByteArray>>& forms)
    {
        QDir(folder_.path()).mkpath(QStringLiteral("templates"));
        for (const auto& [id, text] : forms) {
            // The QFile closes when each iteration ends, so every template is complete on disk
            // before any load reads it.
            QFile file(QStringLiteral("%1/templates/%2.ui").arg(folder_.path()).arg(id));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text);
        }
    }
    // The folder is removed when this object is destroyed, so the root is valid only while the
    // TemplateFolder lives.
    QString root() const { return folder_.path(); }

private:
    // Members are built before the constructor body runs, so the directory already exists when the
    // body writes into it.
    QTemporaryDir folder_;
};

// The widgets text is inserted verbatim between the form's opening tags and its closing tags, so
// broken XML reaches the loader unchanged, as the damaged-template rows rely on.
QByteArray form(const QByteArray& widgets)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\">\n <class>IDD_1</class>\n"
           " <widget class=\"QWidget\" name=\"IDD_1_form\">\n"
           "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>720</width><height>492</height></rect></property>\n" +
           widgets + " </widget>\n <customwidgets/>\n <resources/>\n <connections/>\n</ui>\n";
}

}  // namespace

// Every value type the templates use reaches the control as Designer wrote it.
TEST(TemplateLoader, ControlsGetTheirClassesAndProperties)
{
    // The form-level font is what the point-size check on the line edit relies on, and the unknown
    // class CFutureCtrl carries an unknown property.
    const TemplateFolder folder({{500, form(R"(
  <property name="font"><font><family>Arial</family><pointsize>9</pointsize></font></property>
  <widget class="QLineEdit" name="IDC_1010">
   <property name="geometry"><rect><x>10</x><y>20</y><width>150</width><height>22</height></rect></property>
   <property name="maxLength"><number>64</number></property>
   <property name="echoMode"><enum>QLineEdit::Password</enum></property>
   <property name="alignment"><set>Qt::AlignLeft|Qt::AlignTop</set></property>
   <property name="focusPolicy"><enum>Qt::ClickFocus</enum></property>
  </widget>
  <widget class="CSkinButton" name="IDC_1068">
   <property name="geometry"><rect><x>40</x><y>200</y><width>240</width><height>40</height></rect></property>
   <property name="caption" stdset="0"><string>User Manual</string></property>
   <property name="font"><font><family>Arial</family><pointsize>12</pointsize><bold>true</bold></font></property>
  </widget>
  <widget class="QWidget" name="IDC_1100">
   <property name="visible"><bool>false</bool></property>
   <widget class="QLabel" name="IDC_1101">
    <property name="text"><string>Sprache &amp; Land :</string></property>
    <property name="wordWrap"><bool>true</bool></property>
   </widget>
   <widget class="CSKHyper" name="IDC_1048"><property name="text"><string>Support</string></property></widget>
   <widget class="CIPAddressCtrl" name="IDC_1025"/>
   <widget class="CFutureCtrl" name="IDC_1200"><property name="noSuchProperty"><string>x</string></property></widget>
  </widget>
)")}});
    // Made before the load so that everything the load logs is collected; the check below expects
    // nothing, not even for the unknown class or its unknown property.
    Warnings warnings;
    QWidget parent;
    parent.resize(720, 492);
    // Declared after parent, so it is destroyed first: the unique_ptr deletes the form once, and
    // the form detaches from parent before parent goes.
    std::unique_ptr<QWidget> loaded(template_loader::load(folder.root(), 500, &parent));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(Warnings::seen().isEmpty()) << Warnings::seen().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(loaded->parentWidget(), &parent);
    EXPECT_EQ(loaded->objectName(), QStringLiteral("IDD_1_form"));

    auto* edit = findControl<QLineEdit>(loaded.get(), 1010);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->geometry(), QRect(10, 20, 150, 22));
    EXPECT_EQ(edit->maxLength(), 64);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit->alignment(), Qt::AlignLeft | Qt::AlignTop);
    EXPECT_EQ(edit->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(edit->font().pointSize(), 9);  // the form's font, passed down

    auto* button = findControl<CSkinButton>(loaded.get(), 1068);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->property("caption").toString(), QStringLiteral("User Manual"));
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(button->font().pointSize(), 12);
    EXPECT_EQ(button->font().families().value(0), QStringLiteral("Arial"));

    // isHidden rather than isVisible: parent is never shown, so isVisible would be false whatever
    // the template said.
    QWidget* group = findControl(loaded.get(), 1100);
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isHidden());
    auto* label = findControl<QLabel>(loaded.get(), 1101);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Sprache & Land :"));
    EXPECT_TRUE(label->wordWrap());
    // The label's parent is the group and not the form, so the nesting of the XML is kept.
    EXPECT_EQ(label->parentWidget(), group);
    auto* link = findControl<CSKHyper>(loaded.get(), 1048);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), QStringLiteral("Support"));
    EXPECT_NE(findControl<CIPAddressCtrl>(loaded.get(), 1025), nullptr);
    // A class this program does not know keeps its place.
    EXPECT_NE(findControl(loaded.get(), 1200), nullptr);
}

// A damaged template gives no form and is named, with the place and the fault; a missing one is
// taken from the program's own.
TEST(TemplateLoader, DamagedTemplatesAreNamedMissingOnesComeFromTheProgram)
{
    // Each row holds an id, the text written for it, and a fragment the single warning must
    // contain: an unclosed element, no top-level widget, an unknown enum value, a non-number, an
    // unsupported value type, and an empty file.
    const struct {
        int id;
        QByteArray text;
        const char* fault;
    } rows[] = {
        {501, form("<widget class=\"QLabel\" name=\"IDC_1\">"), "tag mismatch"},
        {502, "<ui version=\"4.0\"><class>IDD_1</class></ui>", "no form"},
        {503, form(R"(<widget class="QLineEdit" name="IDC_2"><property name="echoMode"><enum>QLineEdit::Sometimes</enum></property></widget>)"),
         "Sometimes"},
        {504, form(R"(<widget class="QLineEdit" name="IDC_3"><property name="maxLength"><number>many</number></property></widget>)"),
         "many"},
        {505, form(R"(<widget class="QLabel" name="IDC_4"><property name="text"><pixmap>a.png</pixmap></property></widget>)"),
         "pixmap"},
        {506, "", "Premature end"},
    };
    std::vector<std::pair<int, QByteArray>> forms;
    for (const auto& row : rows)
        forms.emplace_back(row.id, row.text);
    // All rows go into one folder, and each is loaded by its own id.
    const TemplateFolder folder(forms);
    for (const auto& row : rows) {
        // The static list still holds earlier rows' messages, so it is cleared right after the new
        // handler is installed.
        Warnings warnings;
        Warnings::seen().clear();
        QWidget parent;
        EXPECT_EQ(template_loader::load(folder.root(), row.id, &parent), nullptr) << row.id;
        // A parent with no children shows that whatever was built before the fault was removed
        // again.
        EXPECT_TRUE(parent.children().isEmpty()) << row.id;  // nothing half made is left
        // Exactly one message per failure, so a fault is neither silent nor reported twice.
        ASSERT_EQ(Warnings::seen().size(), 1) << row.id;
        const QString warning = Warnings::seen().front();
        EXPECT_TRUE(warning.contains(QStringLiteral("/templates/%1.ui").arg(row.id))) << warning.toStdString();
        EXPECT_TRUE(warning.contains(QLatin1String(row.fault))) << warning.toStdString();
    }

    Warnings warnings;
    Warnings::seen().clear();
    // Id 129 was never written to the folder, so the form must come from the program's own
    // templates, with no warning; a null parent leaves ownership with the unique_ptr.
    std::unique_ptr<QWidget> builtin(template_loader::load(folder.root(), 129, nullptr));
    ASSERT_NE(builtin, nullptr);
    EXPECT_NE(findControl<CSkinButton>(builtin.get(), 1068), nullptr);
    EXPECT_TRUE(Warnings::seen().isEmpty());
}

// Every template of the program and of every language module reads without a fault.
TEST(TemplateLoader, EveryShippedTemplateReads)
{
    // The program's own root comes first, followed by the root of each language module that loads.
    QStringList roots{ResourceModule::builtinRoot()};
    std::vector<std::unique_ptr<ResourceModule>> modules;
    const QDir languages(QStringLiteral(OSTSETUP_CONTENT_DIR "/Resource"));
    // Each subfolder name is taken as a language code; a folder whose Lang.dll does not load is
    // skipped without failing here.
    for (const QString& code : languages.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (auto module = ResourceModule::load(languages.filePath(code + QStringLiteral("/Lang.dll")))) {
            roots.append(module->root());
            modules.push_back(std::move(module));
        }
    // More than ten modules must load, so a missing or broken content folder cannot pass with no
    // templates at all.
    ASSERT_GT(modules.size(), 10u);
    for (const QString& root : roots) {
        const QStringList files = QDir(root + QStringLiteral("/templates")).entryList({QStringLiteral("*.ui")});
        ASSERT_FALSE(files.isEmpty()) << root.toStdString();
        for (const QString& file : files) {
            Warnings warnings;
            Warnings::seen().clear();
            // The id is the file name up to its first dot, so 129.ui gives 129; a name that is not
            // a number gives toInt's 0.
            std::unique_ptr<QWidget> loaded(template_loader::load(root, file.section(QLatin1Char('.'), 0, 0).toInt(), nullptr));
            EXPECT_NE(loaded, nullptr) << root.toStdString() << "/" << file.toStdString();
            EXPECT_TRUE(Warnings::seen().isEmpty()) << Warnings::seen().join(QLatin1Char('\n')).toStdString();
        }
    }
}
