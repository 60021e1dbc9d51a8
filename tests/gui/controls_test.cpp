/*
 * Drives the skinned controls the wizard is built from on real widgets and pictures, checking what
 * each paints by grabbing pixels. Pictures writes small images into a temporary folder that lives
 * as long as the Pictures object, so each test keeps its files only until it ends. The image tests
 * cover tiling, formats, lazy decoding and unreadable files. The button tests cover faces per
 * state, check and radio kinds, the keyboard focus ring and shapes cut from a picture. The dialog,
 * label, link, shaded progress bar and address control are checked the same way, the link through
 * SimulatedPc, which records what the PC is asked to open.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <functional>

#include "controls/ip_address_ctrl.h"
#include "controls/shaded_progress_ctrl.h"
#include "controls/sk_hyper.h"
#include "controls/skin_button.h"
#include "controls/skin_dialog.h"
#include "controls/skin_image.h"
#include "controls/skin_label.h"
#include "wizard_fixture.h"

namespace {

// Small pictures made by the test, in the formats the controls read.
class Pictures {
public:
    // The suffix of name picks the file format. A failed save is reported, but the path is still
    // returned, so the caller's load then fails too.
    QString write(const QString& name, const QImage& image)
    {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
        return path;
    }
    static QImage filled(QSize size, QColor colour)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }

private:
    // Removed with its files when the Pictures object is destroyed.
    QTemporaryDir dir_;
};

TEST(SkinImage, TilesFromTheTopLeftCorner)
{
    Pictures pictures;
    // Every pixel of the 3x2 tile differs, e.g. (2,1) is (160,120,7), so any shift in the tiling
    // shows on the canvas.
    QImage tile(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            tile.setPixel(x, y, qRgb(x * 80, y * 120, 7));
    // BMP and PNG are lossless, so the canvas can be compared pixel for pixel; JPEG is lossy, and
    // below only its width is checked.
    for (const char* format : {"bmp", "png"}) {
        CSkinImage image;
        ASSERT_EQ(image.loadFile(pictures.write(QStringLiteral("tile.") + QString::fromLatin1(format), tile)), 1) << format;
        // 10x5 is not a multiple of 3x2: column 9 and row 4 start partial tiles, so (9,4) must
        // equal tile pixel (0,0).
        QImage canvas(10, 5, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        EXPECT_EQ(image.paint(painter, canvas.rect()), 1);
        painter.end();
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(canvas.pixel(x, y), tile.pixel(x % 3, y % 2)) << format << " at " << x << "," << y;
    }
    QImage photo = Pictures::filled({4, 4}, QColor(200, 40, 40));
    CSkinImage jpeg;
    EXPECT_EQ(jpeg.loadFile(pictures.write(QStringLiteral("photo.jpg"), photo)), 1);
    EXPECT_EQ(jpeg.width(), 4);

    // GIF is read only: a one-pixel red picture written by hand.
    QTemporaryDir dir;
    QFile gif(dir.filePath(QStringLiteral("red.gif")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAP8AAAAAACwAAAAAAQABAAACAkQBADs="));
    gif.close();
    CSkinImage red;
    ASSERT_EQ(red.loadFile(gif.fileName()), 1);
    // The mask drops the alpha byte, so only red, green and blue are compared.
    EXPECT_EQ(red.pixmap().toImage().pixel(0, 0) & 0xFFFFFFu, 0xFF0000u);

    CSkinImage missing;
    EXPECT_EQ(missing.loadFile(QStringLiteral("/nonexistent/START.png")), 0);
    EXPECT_EQ(missing.loadFile(dir.path() + QLatin1Char('/')), 0);  // a missing key names the folder only
    QImage canvas(4, 4, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_EQ(missing.paint(painter, canvas.rect()), 0);
}

// A picture costs its file's bytes until it is first painted; its size, its file and whether it
// can be read are known at once. The content decides when the suffix lies.
TEST(SkinImage, DecodedWhenFirstPaintedWhateverItsSuffix)
{
    Pictures pictures;
    // PNG content under a .png name, then renamed to .bmp below, so the suffix no longer matches
    // the data.
    const QString mislabelled = pictures.write(QStringLiteral("tile.png"), Pictures::filled({6, 4}, QColor(10, 20, 250)));
    const QString named = QFileInfo(mislabelled).absolutePath() + QStringLiteral("/tile.bmp");
    ASSERT_TRUE(QFile::rename(mislabelled, named));
    CSkinImage image;
    ASSERT_EQ(image.loadFile(named), 1);
    EXPECT_FALSE(image.isDecoded());
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(QSize(image.width(), image.height()), QSize(6, 4));
    EXPECT_EQ(image.source(), named);
    QImage canvas(12, 8, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    {
        QPainter painter(&canvas);
        EXPECT_EQ(image.paint(painter, canvas.rect()), 1);
    }
    EXPECT_TRUE(image.isDecoded());
    // The 12x8 canvas holds two tiles each way, so (11,7) is the tile's last pixel (5,3).
    EXPECT_EQ(QColor(canvas.pixel(11, 7)), QColor(10, 20, 250));

    // A header that reads well over pixels that do not: nothing is painted, nothing breaks.
    QFile file(named);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The first 40 bytes keep a readable header and lose the pixel data.
    const QByteArray head = file.read(40);
    file.close();
    const QString truncated = QFileInfo(named).absolutePath() + QStringLiteral("/truncated.png");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(head);
    cut.close();
    CSkinImage broken;
    // loadFile may refuse the file at once. Only when it accepts does paint have to return 0, and
    // in both cases the image ends null.
    if (broken.loadFile(truncated) == 1) {
        QPainter painter(&canvas);
        EXPECT_EQ(broken.paint(painter, canvas.rect()), 0);
    }
    EXPECT_TRUE(broken.isNull());
}

TEST(SkinDialog, MissingBackgroundKeepsTheStandardLook)
{
    CSkinDialog dialog;
    dialog.resize(40, 30);
    // A path ending in a slash names a folder, not a picture, so the call returns false.
    EXPECT_FALSE(dialog.setBackgroundFile(QStringLiteral("/tmp/no-such-folder/")));
    const QImage shown = dialog.grab().toImage();
    // The centre pixel still shows the palette's Window colour.
    EXPECT_EQ(QColor(shown.pixel(20, 15)), dialog.palette().color(QPalette::Window));
}

TEST(SkinButton, HighlightedFaceForHoverPressedAndDisabled)
{
    Pictures pictures;
    const QString normal = pictures.write(QStringLiteral("n.png"), Pictures::filled({20, 10}, Qt::blue));
    const QString high = pictures.write(QStringLiteral("h.png"), Pictures::filled({20, 10}, Qt::yellow));
    CSkinButton button;
    button.resize(20, 10);
    // setFacePair gives the normal face and one highlighted face, which the hover, pressed and
    // disabled states below all show.
    button.setFacePair(normal, high);
    button.show();
    auto colourAt = [&] { return QColor(button.grab().toImage().pixel(10, 5)); };

    EXPECT_EQ(button.currentFace(), CSkinButton::Normal);
    EXPECT_EQ(colourAt(), QColor(Qt::blue));
    // Sent directly, so the hover state changes without moving a real pointer.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.mouseOver());
    EXPECT_EQ(button.currentFace(), CSkinButton::Hover);
    EXPECT_EQ(colourAt(), QColor(Qt::yellow));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_EQ(colourAt(), QColor(Qt::blue));

    button.setDown(true);
    EXPECT_EQ(button.currentFace(), CSkinButton::Pressed);
    EXPECT_EQ(colourAt(), QColor(Qt::yellow));
    button.setDown(false);
    button.setEnabled(false);
    EXPECT_EQ(button.currentFace(), CSkinButton::Disabled);
    EXPECT_EQ(colourAt(), QColor(Qt::yellow));
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    CSkinButton bare;  // no faces at all: the button colour
    bare.resize(20, 10);
    // With no faces, currentFace() returns FaceCount, outside the real faces.
    EXPECT_EQ(bare.currentFace(), CSkinButton::FaceCount);
    EXPECT_EQ(QColor(bare.grab().toImage().pixel(10, 5)), bare.palette().color(QPalette::Button));
    // ...and its caption in a frame, since its words would have been in the picture.
    bare.resize(120, 30);
    const QImage blank = bare.grab().toImage();
    bare.setProperty("caption", QStringLiteral("Next >"));
    const QImage captioned = bare.grab().toImage();
    EXPECT_NE(captioned, blank);
    // The frame is drawn in the Dark colour at the left edge, sampled at (0,15).
    EXPECT_EQ(captioned.pixel(0, 15), bare.palette().color(QPalette::Dark).rgb());
    button.setProperty("caption", QStringLiteral("Next >"));  // a button with its picture shows no caption
    // Enabled again, so the normal face is back; pixel (0,5) shows the face, not a caption frame.
    button.setEnabled(true);
    EXPECT_EQ(colourAt(), QColor(Qt::blue));
    EXPECT_EQ(QColor(button.grab().toImage().pixel(0, 5)), QColor(Qt::blue));
}

TEST(SkinButton, CheckAndRadioKindsShowThePressedFaceWhileChecked)
{
    Pictures pictures;
    const QString normal = pictures.write(QStringLiteral("n.png"), Pictures::filled({16, 16}, Qt::gray));
    const QString pressed = pictures.write(QStringLiteral("p.png"), Pictures::filled({16, 16}, Qt::green));
    QWidget parent;
    CSkinButton first(&parent), second(&parent);
    for (auto* radio : {&first, &second}) {
        radio->setCheckable(true);
        radio->setAutoExclusive(true);
        // Only the normal and pressed faces are given; the empty paths leave the other faces and
        // the shape unset.
        radio->setFaces(normal, pressed, QString(), QString(), QString(), QString());
    }
    first.click();
    EXPECT_TRUE(first.isChecked());
    EXPECT_EQ(first.currentFace(), CSkinButton::Pressed);
    second.click();
    // Checking the second radio unchecks the first through auto-exclusivity, and its face returns
    // to Normal.
    EXPECT_FALSE(first.isChecked());
    EXPECT_EQ(first.currentFace(), CSkinButton::Normal);
    second.click();  // a radio stays checked
    EXPECT_TRUE(second.isChecked());
}

// A focus ring shows where the keyboard is, and only to the user who moves with it: a mouse press
// puts the focus on a button without a ring. A button cut to a shape rings inside its shape.
TEST(SkinButton, FocusRingOnlyWhenTheKeyboardMovedTheFocus)
{
    Pictures pictures;
    const QString normal = pictures.write(QStringLiteral("n.png"), Pictures::filled({40, 24}, Qt::gray));
    const QString pressed = pictures.write(QStringLiteral("p.png"), Pictures::filled({40, 24}, Qt::darkGray));
    // A 24x24 white square with black pixels less than 10 from the centre; white is cut away, so
    // the radio is round.
    QImage round = Pictures::filled({24, 24}, Qt::white);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 100)
                round.setPixel(x, y, qRgb(0, 0, 0));
    const QString shape = pictures.write(QStringLiteral("round.bmp"), round);
    QWidget window;
    window.resize(200, 60);
    CSkinButton first(&window), second(&window), radio(&window);
    first.setGeometry(0, 0, 40, 24);
    second.setGeometry(50, 0, 40, 24);
    // Only moved: the shape sets its size, as the shape test below shows.
    radio.move(100, 0);
    first.setFaces(normal, pressed, QString(), QString(), QString(), QString());
    second.setFaces(normal, pressed, QString(), QString(), QString(), QString());
    radio.setFaces(normal, pressed, QString(), QString(), QString(), shape);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Grabbed before any key is pressed, as the look without a ring.
    const QImage plain = first.grab().toImage();
    const QImage plainRadio = radio.grab().toImage();

    // Presses Tab up to four times, enough to go round the three buttons, and reports whether the
    // target got the focus.
    auto tabTo = [&](QWidget& target) {
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(window.windowHandle(), Qt::Key_Tab);
            if (QApplication::focusWidget() == &target)
                return true;
        }
        return false;
    };
    // The window opened with the focus on its first button, not by the keyboard.
    ASSERT_EQ(QApplication::focusWidget(), &first);
    EXPECT_EQ(first.grab().toImage(), plain) << "a ring on the button the window opened with";
    ASSERT_TRUE(tabTo(first));
    EXPECT_NE(first.grab().toImage(), plain) << "no ring on a button reached with Tab";
    ASSERT_TRUE(tabTo(radio));
    const QImage ringed = radio.grab().toImage();
    EXPECT_NE(ringed, plainRadio) << "no ring on a shaped button reached with Tab";
    // The centre pixel (12,12) is unchanged, so the ring leaves the middle of the face as it was.
    EXPECT_EQ(ringed.pixel(12, 12), plainRadio.pixel(12, 12)) << "the ring covers the face";

    QTest::mouseClick(&second, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
    ASSERT_EQ(QApplication::focusWidget(), &second);
    EXPECT_EQ(second.grab().toImage(), plain) << "a ring after a mouse press";
    // Clicked at its centre, inside the disc, so the press lands on the shaped button.
    QTest::mouseClick(&radio, Qt::LeftButton, Qt::NoModifier, QPoint(12, 12));
    EXPECT_EQ(radio.grab().toImage(), plainRadio) << "a ring after a mouse press";

    ASSERT_TRUE(tabTo(first));
    EXPECT_NE(first.grab().toImage(), plain) << "no ring after Tab following a mouse press";
}

TEST(SkinButton, ShapeCutsAwayWhitePixelsAndSizesTheButton)
{
    QImage shape = Pictures::filled({6, 4}, Qt::white);
    shape.setPixel(1, 0, qRgb(0, 0, 0));
    // (254,255,255) is not pure white and stays in the region, as does the near-black (5,3).
    shape.setPixel(2, 0, qRgb(254, 255, 255));
    shape.setPixel(5, 3, qRgb(10, 10, 10));
    const QRegion region = CSkinButton::shapeRegion(shape);
    EXPECT_TRUE(region.contains(QPoint(1, 0)));
    EXPECT_TRUE(region.contains(QPoint(2, 0)));
    EXPECT_TRUE(region.contains(QPoint(5, 3)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(3, 0)));
    // Pure white pixels such as (0,0), (3,0) and (4,2) are cut away.
    EXPECT_FALSE(region.contains(QPoint(4, 2)));

    Pictures pictures;
    CSkinButton button;
    button.resize(50, 50);
    button.setFaces(QString(), QString(), QString(), QString(), QString(), pictures.write(QStringLiteral("shape.bmp"), shape));
    // The 50x50 size is replaced by the shape's 6x4, and a mask is set from it.
    EXPECT_EQ(button.size(), QSize(6, 4));
    EXPECT_FALSE(button.mask().isEmpty());
}

TEST(SkinLabel, TransparentUnlessGivenABackColour)
{
    Pictures pictures;
    CSkinDialog dialog;
    dialog.resize(60, 30);
    ASSERT_TRUE(dialog.setBackgroundFile(pictures.write(QStringLiteral("bg.png"), Pictures::filled({8, 8}, QColor(10, 200, 30)))));
    auto* label = new CSkinLabel(&dialog);
    label->setGeometry(0, 0, 60, 30);
    label->setTextColour(QColor(142, 169, 58));
    label->setText(QStringLiteral("."));
    // The label covers the whole dialog, yet (50,25) shows the dialog's green background, so the
    // label paints no background of its own.
    EXPECT_EQ(QColor(dialog.grab().toImage().pixel(50, 25)), QColor(10, 200, 30));
    label->setBackColour(qRgb(0, 0, 200));
    // Once given a back colour, the label fills its rectangle with it.
    EXPECT_EQ(QColor(dialog.grab().toImage().pixel(50, 25)), QColor(0, 0, 200));
}

TEST(SKHyper, ClickOrAnyKeyOpensTheAddress)
{
    // commands("open") returns the addresses the link asked the PC to open.
    SimulatedPc pc(profile("xp"));
    CSKHyper link;
    link.setText(QStringLiteral("Support"));
    link.setAddress(QStringLiteral("https://www.tarvex.example/"));
    link.show();
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(15, 104, 151));
    QTest::mouseClick(&link, Qt::LeftButton);
    QTest::keyClick(&link, Qt::Key_X);
    QTest::keyClick(&link, Qt::Key_Return);
    // A click, the X key and Return each open the address once: three entries.
    EXPECT_EQ(pc.commands("open"), std::vector<std::string>(3, "https://www.tarvex.example/"));
}

TEST(ShadedProgress, FillAtLowerAndUpperAndInBetween)
{
    CShadedProgressCtrl bar;
    bar.resize(100, 16);
    // Range 20..70 over 100 pixels: each unit is 2 pixels.
    bar.setRange(20, 70);
    bar.SetBarColor(QColor(0, 122, 173));
    const QColor face = bar.palette().color(QPalette::Button);

    // At the lower limit nothing is filled: every pixel is the Button face.
    bar.setValue(20);
    QImage image = bar.render();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(QColor(image.pixel(x, y)), face) << x << "," << y;

    bar.setValue(70);
    image = bar.render();
    for (int x = 0; x < 100; ++x)
        ASSERT_NE(QColor(image.pixel(x, 8)), face) << x;
    // Across the 16-pixel height, row 8 holds the lightest shade, and rows 0 and 15 the deep
    // shadow.
    EXPECT_EQ(image.pixel(50, 8), bar.light3().rgb());  // the middle is the lightest shade
    EXPECT_EQ(image.pixel(50, 0), bar.penColour(CShadedProgressCtrl::DeepShadow).rgb());  // the edges the darkest
    EXPECT_EQ(image.pixel(50, 15), bar.penColour(CShadedProgressCtrl::DeepShadow).rgb());

    bar.setValue(45);  // half way: 50 pixels
    image = bar.render();
    // (45−20)/(70−20) is a half, so columns 0 to 49 are filled and column 50 is the face.
    EXPECT_NE(QColor(image.pixel(49, 8)), face);
    EXPECT_EQ(QColor(image.pixel(50, 8)), face);

    // The shades follow the colour steps: light3 is three lighten steps from (0,122,173) and
    // Light1 one. Dark2 is two darken steps: (0,122,173) to (0,101,152) to (0,80,131).
    EXPECT_EQ(bar.light3(), QColor(63, 185, 236));
    EXPECT_EQ(bar.penColour(CShadedProgressCtrl::Light1), QColor(21, 143, 194));
    EXPECT_EQ(bar.penColour(CShadedProgressCtrl::Dark2), QColor(0, 80, 131));
    bar.SetBarColor(QColor(250, 0, 0));
    // For (250,0,0) red stays at 250, since a step would pass 255, while green and blue rise 0,
    // 21, 42, 63.
    EXPECT_EQ(bar.light3(), QColor(250, 63, 63));
}

TEST(ShadedProgress, VerticalBarsFillFromTheBottom)
{
    CShadedProgressCtrl bar;
    bar.setOrientation(Qt::Vertical);
    bar.resize(16, 100);
    // Range 0..100 over 100 rows: one row per unit.
    bar.setRange(0, 100);
    bar.SetBarColor(QColor(0, 122, 173));
    const QColor face = bar.palette().color(QPalette::Button);
    bar.setValue(30);
    QImage image = bar.render();
    // Value 30 fills the bottom 30 rows, 70 to 99; row 69 is the face.
    EXPECT_EQ(QColor(image.pixel(8, 69)), face);
    EXPECT_NE(QColor(image.pixel(8, 70)), face);
    bar.setValue(3);  // shorter than 4 pixels: a plain bar in the bar colour
    image = bar.render();
    // Value 3 fills rows 97 to 99 with the bar colour unshaded; row 96 stays the face.
    EXPECT_EQ(QColor(image.pixel(8, 98)), QColor(0, 122, 173));
    EXPECT_EQ(QColor(image.pixel(8, 96)), face);
}

TEST(IPAddressCtrl, CorrectsToTheNearestLimitAfterAnnouncingTheTypedValue)
{
    CIPAddressCtrl control;
    // Field 0 takes 1 to 223; field 1, not ranged here, corrects 300 to 255 below.
    control.setFieldRange(0, 1, 223);
    control.show();
    control.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    std::vector<std::pair<int, int>> announced;
    std::vector<std::array<int, 4>> readDuringAnnouncement;
    // Records each announcement and, inside it, what the control holds at that moment.
    QObject::connect(&control, &CIPAddressCtrl::fieldChanged, [&](int field, int value) {
        announced.emplace_back(field, value);
        readDuringAnnouncement.push_back(control.fieldValues());
    });

    // A receiver reading the control while it is told sees the typed value; right after, with no
    // event in between, the field holds the nearest limit and stays focused for retyping.
    control.field(0)->setFocus();
    QTest::keyClicks(control.field(0), QStringLiteral("250"));
    EXPECT_EQ(announced.back(), std::make_pair(0, 250));
    EXPECT_EQ(readDuringAnnouncement.back(), (std::array<int, 4>{250, 0, 0, 0}));
    EXPECT_EQ(control.field(0)->text(), QStringLiteral("223"));
    EXPECT_EQ(control.fieldValues(), (std::array<int, 4>{223, 0, 0, 0}));
    EXPECT_TRUE(control.field(0)->hasFocus());

    control.field(0)->clear();
    // 0 is below the field's lower limit 1 and becomes 1.
    QTest::keyClicks(control.field(0), QStringLiteral("0"));
    EXPECT_EQ(control.field(0)->text(), QStringLiteral("1"));

    // Three digits within the range move on to the next field.
    control.field(0)->clear();
    QTest::keyClicks(control.field(0), QStringLiteral("192"));
    EXPECT_TRUE(control.field(1)->hasFocus());
    QTest::keyClicks(control.field(1), QStringLiteral("300"));
    EXPECT_EQ(announced.back(), std::make_pair(1, 300));
    // 300 is announced as typed and then corrected to 255, the upper limit of field 1.
    EXPECT_EQ(control.field(1)->text(), QStringLiteral("255"));
    EXPECT_EQ(control.filledFieldCount(), 2);
    // Fields not filled read as 0 in address(): two filled fields give 192.255.0.0.
    EXPECT_EQ(control.address(), QStringLiteral("192.255.0.0"));

    // Taking a digit off is announced and corrects nothing.
    QTest::keyClick(control.field(1), Qt::Key_End);
    QTest::keyClick(control.field(1), Qt::Key_Backspace);
    // Backspace turns 255 into 25, which is in range, so nothing is corrected.
    EXPECT_EQ(announced.back(), std::make_pair(1, 25));
    EXPECT_EQ(control.field(1)->text(), QStringLiteral("25"));

    control.setAddress(QStringLiteral("192.168.1.1"));
    EXPECT_EQ(control.filledFieldCount(), 4);
    EXPECT_EQ(control.address(), QStringLiteral("192.168.1.1"));
    control.clear();
    EXPECT_TRUE(control.isBlank());
}

// Typing into a field that holds a number replaces it, however the field was entered: a click,
// Tab, or the control's own move on after three digits or a dot.
// Keys typed into the window, to whatever has the focus there.
void typeKeys(QWindow* window, const char* keys)
{
    // Each key goes to the window, so it reaches whichever field has the focus as the control
    // moves it.
    for (const char* key = keys; *key != '\0'; ++key)
        QTest::keyClick(window, *key);
}

TEST(IPAddressCtrl, TypingOverAFilledFieldReplacesIt)
{
    struct Case {
        const char* name;
        std::function<void(CIPAddressCtrl&)> enterLastField;
    };
    // The Tab, digits and dot cases all start with a click in field 2, so field 3 is reached by
    // the control or by Tab.
    const Case cases[] = {
        {"click", [](CIPAddressCtrl& c) { QTest::mouseClick(c.field(3), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); }},
        {"click after the end", [](CIPAddressCtrl& c) {
             QTest::mouseClick(c.field(3), Qt::LeftButton, Qt::NoModifier, c.field(3)->rect().center() + QPoint(12, 0));
         }},
        {"Tab", [](CIPAddressCtrl& c) {
             QTest::mouseClick(c.field(2), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
             QTest::keyClick(c.window()->windowHandle(), Qt::Key_Tab);
         }},
        {"three digits", [](CIPAddressCtrl& c) {
             QTest::mouseClick(c.field(2), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
             typeKeys(c.window()->windowHandle(), "254");
         }},
        {"a dot", [](CIPAddressCtrl& c) {
             QTest::mouseClick(c.field(2), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
             QTest::keyClick(c.window()->windowHandle(), Qt::Key_Period);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* control = new CIPAddressCtrl(&window);
        control->setGeometry(0, 0, 180, 24);
        // Another edit takes the focus first, so the control is entered from outside, as on a
        // page.
        auto* before = new QLineEdit(&window);
        before->setGeometry(0, 30, 180, 24);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        control->setAddress(QStringLiteral("255.255.255.255"));  // as a mask filled by the page
        c.enterLastField(*control);
        ASSERT_TRUE(control->field(3)->hasFocus());
        // Typing 0 must replace the 255 already there, leaving "0" rather than adding to it.
        QTest::keyClick(window.windowHandle(), Qt::Key_0);
        EXPECT_EQ(control->field(3)->text(), QStringLiteral("0"));
        // Once in the field, a click places the cursor as in any edit.
        typeKeys(window.windowHandle(), "12");
        QTest::mouseClick(control->field(3), Qt::LeftButton, Qt::NoModifier, QPoint(2, 4));
        QTest::keyClick(window.windowHandle(), Qt::Key_Delete);
        EXPECT_NE(control->field(3)->text(), QString()) << "a second click selected the field again";
    }
}

}  // namespace
