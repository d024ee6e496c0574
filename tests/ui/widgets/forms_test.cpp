// Every form loads and carries every widget the program looks up, with the sizes and places the
// pendant's screens depend on; a missing or mistyped widget fails at load with a clear message;
// every picture and font the forms and the code name is shipped.
#include <QCheckBox>
#include <QDialog>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextEdit>
#include <QXmlStreamReader>

#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/widgets/form_catalog.h"
#include "ui/widgets/form_loader.h"

namespace pendant::ui {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the form
// type's own namespace and outside the unnamed one below, which that lookup does not enter.
// Without it a failing case would print the raw bytes of the spec.
void PrintTo(const FormSpec& spec, std::ostream* out) { *out << spec.file.toStdString(); }

namespace {

using test::StageTest;

// Each TEST_P on this fixture runs once per catalog entry, with GetParam() giving the entry. A
// form added to the catalog is therefore covered by both tests below without a change here.
class EveryForm : public StageTest, public ::testing::WithParamInterface<FormSpec> {};

TEST_P(EveryForm, LoadsWithEveryRequiredWidgetOfItsKind) {
    const FormSpec& spec = GetParam();
    Form form = Form::load(spec.file);  // throws on the first missing or mistyped widget
    ASSERT_NE(form.root(), nullptr);
    // inherits() compares class names along the whole inheritance chain, so a top widget derived
    // from top_kind passes too.
    EXPECT_TRUE(form.root()->inherits(spec.top_kind));
    // Object names are unique inside a form, so a lookup by name is never ambiguous.
    QFile file(forms_dir() + QLatin1Char('/') + spec.file);
    // The file is read a second time as plain XML because the loaded widget tree cannot show the
    // problem: a lookup by name simply returns one of two widgets that share it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QSet<QString> seen;
    while (!xml.atEnd()) {
        // The reader also stops at end tags, text and comments; only a start tag carries the
        // attributes wanted here.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // Other elements have a name attribute as well. A property called "geometry" recurs in
        // widget after widget, and counting it would report duplicates that do no harm.
        if (xml.name() != QLatin1String("widget") && xml.name() != QLatin1String("action")) continue;
        // A widget without a name yields an empty string here, so a second nameless one in the
        // same form is reported as a duplicate.
        const QString name = xml.attributes().value(QStringLiteral("name")).toString();
        // The check must come before the insert, or each name would already be in the set when it
        // is looked for.
        EXPECT_FALSE(seen.contains(name)) << spec.file.toStdString() << ": " << name.toStdString();
        seen.insert(name);
    }
    // atEnd() also turns true after a parse error. Without this check a malformed form would end
    // the loop early and pass with the rest of its names unread.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// Labels show texts from the controller, teach files and operators: markup in them is shown
// as typed, never rendered.
TEST_P(EveryForm, EveryLabelShowsMarkupAsPlainText) {
    Form form = Form::load(GetParam().file);
    // findChildren() searches the whole tree below the top widget, so labels nested in frames and
    // pages are reached too.
    for (QLabel* label : form.root()->findChildren<QLabel*>()) {
        // setText() does not alter the format that is checked next. Under Qt's default, AutoText,
        // a string like this would be taken for rich text, so a label left at the default fails.
        label->setText(QStringLiteral("<b>x</b><img src=\"/etc/passwd\">"));
        EXPECT_EQ(label->textFormat(), Qt::PlainText)
            << GetParam().file.toStdString() << ": " << label->objectName().toStdString();
    }
}

// GoogleTest accepts only letters, digits and underscores in a case name, so the dot is replaced:
// "keypad.ui" runs as "keypad_ui". Two files whose names become equal this way would clash.
INSTANTIATE_TEST_SUITE_P(Catalog, EveryForm, ::testing::ValuesIn(form_catalog()), [](const auto& test_case) {
    // The parameter is const and replace() edits in place, hence the copy.
    return QString(test_case.param.file).replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
});

TEST_F(StageTest, FormsFolderHoldsExactlyTheCatalogForms) {
    // Comparing sets catches both directions, a form on disk that the catalog lacks and a catalog
    // entry without a file. Order and repeated entries play no part.
    QSet<QString> on_disk;
    for (const QString& file : QDir(forms_dir()).entryList({QStringLiteral("*.ui")}, QDir::Files)) on_disk.insert(file);
    QSet<QString> listed;
    for (const FormSpec& spec : form_catalog()) listed.insert(spec.file);
    EXPECT_EQ(on_disk, listed);
}

// A copy of keypad.ui with one edit, in a folder of its own.
class BrokenForm : public StageTest {
protected:
    // Returns the folder to hand to load_error(). The checks are EXPECT and not ASSERT because
    // ASSERT returns without a value, which a function returning QString cannot do.
    QString write_keypad(const QString& from, const QString& to) {
        QFile original(forms_dir() + QStringLiteral("/keypad.ui"));
        EXPECT_TRUE(original.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(original.readAll());
        // If keypad.ui is reworded so that the edit no longer matches, this fails here instead of
        // leaving an intact copy that loads without error.
        EXPECT_TRUE(xml.contains(from));
        xml.replace(from, to);
        // The copy is closed, and so flushed to disk, when this object goes out of scope at the
        // return. The caller can load it straight away.
        QFile copy(dir_.file(QStringLiteral("keypad.ui")));
        EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(xml.toUtf8());
        return dir_.path();
    }
    // Turns the exception into text so that a test can compare the whole message. A load that
    // succeeds gives "no error", which then shows up in the failed comparison; exceptions of
    // another type pass through.
    static std::string load_error(const QString& dir) {
        try {
            Form form = Form::load(QStringLiteral("keypad.ui"), nullptr, dir);
        } catch (const FormError& e) {
            return e.what();
        }
        return "no error";
    }
    // GoogleTest builds a new fixture for each test, so an edited copy from one test is not seen
    // by the next.
    test::TempDir dir_;
};

TEST_F(BrokenForm, MissingWidgetNamesFormWidgetAndKind) {
    // Renaming the widget keeps the XML well formed, so the load gets as far as the lookup by
    // name. The closing quote in the search text keeps longer names with the same beginning
    // untouched.
    const QString dir = write_keypad(QStringLiteral("name=\"q_lineEdit\""), QStringLiteral("name=\"q_lineEdit_2\""));
    EXPECT_EQ(load_error(dir), "form keypad.ui: widget \"q_lineEdit\" (QLineEdit) is missing");
}

TEST_F(BrokenForm, WidgetOfAnotherKindNamesTheKindFound) {
    // Here the name stays and the class changes, so the lookup finds a widget and the kind check
    // is what fails. The message gives the wanted kind first and the found one last.
    const QString dir = write_keypad(QStringLiteral("<widget class=\"QLineEdit\" name=\"q_lineEdit\">"),
                                     QStringLiteral("<widget class=\"QLabel\" name=\"q_lineEdit\">"));
    EXPECT_EQ(load_error(dir), "form keypad.ui: widget \"q_lineEdit\" (QLineEdit) is a QLabel");
}

TEST_F(BrokenForm, UnreadableFileNamesThePath) {
    const std::string error = load_error(dir_.path());  // the folder holds no keypad.ui
    // Only this part of the message is compared, so further text after the path may vary.
    EXPECT_NE(error.find("form keypad.ui cannot be read from " + dir_.file_std(QStringLiteral("keypad.ui"))),
              std::string::npos)
        << error;
}

TEST_F(StageTest, GetChecksTheKindAsked) {
    Form form = Form::load(QStringLiteral("keypad.ui"));
    EXPECT_NE(form.get<QLineEdit>(QStringLiteral("q_lineEdit")), nullptr);
    // The widget exists but is a QLineEdit, so asking for a button throws just as an absent name
    // does on the next line; a caller never gets a null pointer for a wrong kind.
    EXPECT_THROW((void)form.get<QPushButton>(QStringLiteral("q_lineEdit")), FormError);
    EXPECT_THROW((void)form.get<QPushButton>(QStringLiteral("no_such_key")), FormError);
}

// Sizes and places that the pendant's screens and the opening code rely on.
TEST_F(StageTest, FormsKeepTheirFixedSizesAndPlaces) {
    // One row is one check. Rows for the same form are independent, and the form is loaded anew
    // for each.
    struct Expect {
        const char* form;
        const char* widget;  // nullptr: the form's top widget
        QRect rect;          // x, y ignored for a top widget
    };
    // Inner widgets are given relative to their parent. The textEdit of init.ui starts at 780, 100
    // and measures 480 by 260, so it ends at 1260, 360 in the parent's coordinates.
    const Expect table[] = {
        {"TP_9.ui", nullptr, {0, 0, 1280, 800}},
        {"init.ui", nullptr, {0, 0, 1280, 800}},
        {"init.ui", "textEdit", {780, 100, 480, 260}},
        {"Terminate.ui", nullptr, {0, 0, 1280, 800}},
        // Ends above the keyboard that types into it, Login and Cancel in sight.
        {"Login.ui", nullptr, {0, 0, 446, 294}},
        {"Tool_Setting_Box.ui", nullptr, {0, 0, 260, 320}},
        {"setTool.ui", nullptr, {0, 0, 252, 278}},
        {"setPosture.ui", nullptr, {0, 0, 249, 217}},
        // Taller than 373: six rows of keys a gloved finger hits, 48 px each.
        {"setCrossoverCounter.ui", nullptr, {0, 0, 521, 430}},
        {"setCrossoverCounter_View.ui", nullptr, {0, 0, 521, 430}},
        {"Add_Target.ui", nullptr, {0, 0, 414, 620}},
        {"Help.ui", nullptr, {0, 0, 1280, 800}},
        {"keypad.ui", nullptr, {0, 0, 480, 440}},
        {"keyboard.ui", nullptr, {0, 0, 1110, 410}},
        {"keyboard_qline.ui", nullptr, {0, 0, 1120, 450}},
        {"keyboard_memo.ui", nullptr, {0, 0, 1010, 720}},
        {"encoder_resetter.ui", nullptr, {0, 0, 1280, 800}},
        {"encoder_resetter.ui", "frame", {100, 96, 1080, 181}},
    };
    for (const Expect& e : table) {
        // The checks in this loop share their source lines, so the trace is what tells which form
        // and widget failed.
        SCOPED_TRACE(std::string(e.form) + " " + (e.widget ? e.widget : "top"));
        Form form = Form::load(QString::fromLatin1(e.form));
        if (e.widget == nullptr) {
            EXPECT_EQ(form.root()->size(), e.rect.size());
        } else {
            // Asking for the base class QWidget accepts a widget of any kind; only its place and
            // size matter here.
            EXPECT_EQ(form.get<QWidget>(QString::fromLatin1(e.widget))->geometry(), e.rect);
        }
    }
}

TEST_F(StageTest, FormsCarryTheValuesTheirCodeReadsBack) {
    Form posture = Form::load(QStringLiteral("setPosture.ui"));
    // The caption has to be the bare digit of the button's name: Sel_Posture_3 must read "3", with
    // no prefix or space, or the cell would receive something else.
    for (int n = 0; n <= 7; ++n) {  // the viewer writes a posture button's caption into the cell
        EXPECT_EQ(posture.get<QPushButton>(QStringLiteral("Sel_Posture_%1").arg(n))->text(), QString::number(n));
    }
    Form crossover = Form::load(QStringLiteral("setCrossoverCounter.ui"));
    // A button that is not checkable ignores the toggle on a click and keeps reporting unchecked,
    // so code reading its state back would never see it on.
    EXPECT_TRUE(crossover.get<QPushButton>(QStringLiteral("J3_F"))->isCheckable());
    Form login = Form::load(QStringLiteral("Login.ui"));
    EXPECT_EQ(login.get<QLineEdit>(QStringLiteral("PW_QLine"))->echoMode(), QLineEdit::Password);
    Form main = Form::load(QStringLiteral("TP_9.ui"));
    EXPECT_TRUE(main.get<QPushButton>(QStringLiteral("DO17Btn"))->isCheckable());
    EXPECT_EQ(main.get<QFrame>(QStringLiteral("settingFrame_2"))->height(), 281);
    EXPECT_EQ(main.get<QLabel>(QStringLiteral("versionNumber"))->text(), QStringLiteral("1.0.4.0"));
}

// Every picture a form's style sheet, pixmap or icon names, and every picture the program's
// code names, is shipped in image/.
TEST_F(StageTest, EveryPictureNamedIsShipped) {
    QStringList named;
    // Matches paths made of letters, digits, underscores and slashes that end in .png, as in
    // "../image/Main/logo.png".
    static const QRegularExpression in_form(QStringLiteral("\\.\\./image/[A-Za-z0-9_/]+\\.png"));
    for (const FormSpec& spec : form_catalog()) {
        QFile file(forms_dir() + QLatin1Char('/') + spec.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(file.readAll());
        // The nine characters dropped are "../image/", which leaves "Main/logo.png", the same form
        // as the entries listed below, so both kinds can share one list.
        for (auto it = in_form.globalMatch(xml); it.hasNext();) named << it.next().captured(0).mid(9);
    }
    // This list is kept by hand. A picture that code starts to name is checked only after it is
    // added here, unless a form names it too.
    QStringList code = {"Main/TP_GUI_BG.png",
                        "Main/logo.png",
                        "Main/home_loading.png",
                        "Main/menubar.png",
                        "Main/Varo.png",
                        "Main/Scara.png",
                        "Main/Delta.png",
                        "Main/Cartesian.png",
                        "Main/TQW.png",
                        "Main/img_Mirel.png",
                        "Main/MVY.png",
                        "Joint/Joint_6AXIS.png",
                        "Joint/Joint_SCARA.png",
                        "Joint/Joint_DELTA.png",
                        "Joint/Joint_TQW.png",
                        "Joint/Joint_Mirel.png",
                        "Joint/Joint_MVY.png",
                        "IO/IO_On.png",
                        "IO/IO_Off.png",
                        "IO/IO_Toggle_On.png",
                        "IO/IO_Toggle_Off.png",
                        "IO/IO_tch_On.png",
                        "IO/IO_tch_Off.png",
                        "IO/TQW_DIO_img.png",
                        "Button_general/button_slider.png",
                        "Button_general/button_slider_click.png",
                        "Button_general/button_checkBox_on.png",
                        "Button_general/button_checkBox_off.png",
                        "Button_general/button_teaching_out_up.png",
                        "Button_general/button_teaching_out_down.png",
                        "XYZ/GrayPlusBtn.png",
                        "XYZ/GrayMinusBtn.png",
                        "XYZ/GrayRzBG.png",
                        "XYZ/GrayRyBG.png",
                        "XYZ/GrayRxBG.png",
                        "Help/help_home.png",
                        "Help/mainPage1.png",
                        "Help/mainPage2.png",
                        "Help/login.png",
                        "Help/tchPage1.png",
                        "Help/tchPage2.png",
                        "Help/tchFile.png",
                        "Help/tchTab.png",
                        "Help/toolOffset.png",
                        "Help/IOPage1.png",
                        "Help/IOPage2.png",
                        "Help/viewerPage.png",
                        "Help/settingPage.png",
                        "Help/license.png"};
    // Two pictures for each of the six menus, normal and selected: "home" gives
    // button_icon_menu_home.png and button_icon_menu_home_sel.png.
    for (const char* menu : {"home", "teaching", "setting", "teaching_jog", "teaching_IO", "teaching_viewer"}) {
        code << QStringLiteral("Button_icon/button_icon_menu_%1.png").arg(QLatin1String(menu))
             << QStringLiteral("Button_icon/button_icon_menu_%1_sel.png").arg(QLatin1String(menu));
    }
    // Just these three menus have a disabled look to ship.
    for (const char* disabled : {"teaching", "setting", "teaching_viewer"}) {
        code << QStringLiteral("Button_icon/button_icon_menu_%1_disable.png").arg(QLatin1String(disabled));
    }
    code << "Button_icon/button_icon_menu_home_login.png"
         << "Button_icon/button_icon_menu_home_logout.png"
         << "Button_icon/button_icon_menu_home_help.png";
    // The names go into the paths letter for letter, so their spelling must equal that of the
    // files.
    for (const char* big : {"homePostion", "encoderReset", "handAlignment"}) {
        code << QStringLiteral("Button_icon/button_icon_big_%1.png").arg(QLatin1String(big))
             << QStringLiteral("Button_icon/button_icon_big_%1_click.png").arg(QLatin1String(big));
    }
    // Three axes, two directions and three looks give 18 names, for example "XYZ/XpClick.png" for
    // X, p and Click.
    for (const char* axis : {"X", "Y", "Z"}) {
        for (const char* dir : {"p", "m"}) {
            for (const char* look : {"", "Click", "Disable"})
                code << QStringLiteral("XYZ/%1%2%3.png")
                            .arg(QLatin1String(axis), QLatin1String(dir), QLatin1String(look));
        }
    }
    // The rotation axes follow another pattern, with "Btn" before the look and a background for
    // each axis: "XYZ/RzBackgrnd.png" and "XYZ/RzpBtnClick.png". They have no Disable look in this
    // list.
    for (const char* axis : {"Rz", "Ry", "Rx"}) {
        code << QStringLiteral("XYZ/%1Backgrnd.png").arg(QLatin1String(axis));
        for (const char* dir : {"p", "m"}) {
            for (const char* look : {"", "Click"})
                code << QStringLiteral("XYZ/%1%2Btn%3.png")
                            .arg(QLatin1String(axis), QLatin1String(dir), QLatin1String(look));
        }
    }
    for (const char* state :
         {"checked", "unchecked", "checked_hover", "unchecked_hover", "checked_pressed", "unchecked_pressed"}) {
        code << QStringLiteral("QRadioButton/QRadiobutton_%1.png").arg(QLatin1String(state));
    }
    named << code;
    // Many forms can name the same picture; without this it would be decoded, and reported when
    // missing, once for each mention.
    named.removeDuplicates();
    for (const QString& picture : named) {
        // Decoding the file goes further than testing that it exists, because a file that is no
        // readable picture also gives a null image. EXPECT lets one run report all the bad ones.
        EXPECT_FALSE(QImage(image_path(picture)).isNull()) << picture.toStdString() << " is missing or not a picture";
    }
}

TEST_F(StageTest, EsamanruResolvesToTheShippedFonts) {
    const FontRegistration again = register_pendant_fonts(font_dir());
    // The checks below compare against the registered families, so they mean nothing if
    // registration failed; the test stops here with the reasons.
    ASSERT_TRUE(again.failures.isEmpty()) << again.failures.join(QStringLiteral("; ")).toStdString();
    ASSERT_FALSE(again.families.isEmpty());
    // Both weights are tried because the font match is made per weight, and one of them could fall
    // back to a system font while the other is right.
    for (int weight : {QFont::Light, QFont::Bold}) {
        QFont font(QStringLiteral("esamanru"));
        font.setWeight(weight);
        // QFontInfo tells the family really used for drawing, while QFont::family() would just
        // repeat the name asked for and hide a fallback.
        EXPECT_TRUE(again.families.contains(QFontInfo(font).family())) << QFontInfo(font).family().toStdString();
    }
    EXPECT_TRUE(QFile::exists(font_dir() + QStringLiteral("/LICENSE-Lato.txt")));
}

TEST_F(StageTest, MissingFontFolderIsReportedNotFatal) {
    const FontRegistration result = register_pendant_fonts(QStringLiteral("/nonexistent-font-folder"));
    // A folder that cannot be found is reported through the result, with no exception, and leaves
    // the list of families empty.
    EXPECT_EQ(result.failures.size(), 3);
    EXPECT_TRUE(result.families.isEmpty());
    (void)register_pendant_fonts(font_dir());  // restore the mapping for the other tests
}

}  // namespace
}  // namespace pendant::ui
