/*
 * Drives the base windows with real key and focus events and checks their layout, commands and
 * hooks. Most window behaviour is seen through a derived probe that counts the hook calls reaching
 * it. Enter has to move the focus on without triggering anything, and Escape has to go through the
 * exit button, so that a window which changes that button also changes what Escape does. Focus and
 * key checks need a window that is shown and active, so these tests activate it first. The last
 * test covers the command pictures and needs no window.
 */
#include "ui/C_Form5.h"
#include "ui/CommandIcons.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A derived window with two fields and a default button, counting the base hooks it sees.
class ProbeWindow : public TF_Single_Form5 {
public:
    // With keepOpen set, the exit click is counted but not passed on to the base class, so the
    // window stays open.
    explicit ProbeWindow(bool keepOpen = false) : m_keepOpen(keepOpen)
    {
        setWindowTitle(QStringLiteral("Probe"));
        first = new QLineEdit(contentArea());
        second = new QLineEdit(contentArea());
        confirm = new QPushButton(QStringLiteral("Confirmar"), contentArea());
        confirm->setDefault(true);
        contentLayout()->addWidget(first);
        contentLayout()->addWidget(second);
        contentLayout()->addWidget(confirm);
        // Called here and not left to the base constructor, from which a virtual call could not
        // reach this override. The fields exist by now, and the counter has its initial value.
        FormCreate();
    }
    // Pairs with the FormCreate call in the constructor and runs while this class's members still
    // exist.
    ~ProbeWindow() override { FormDestroy(); }

    void FormCreate() override
    {
        TF_Single_Form5::FormCreate();
        ++created;
    }
    void FormShow() override
    {
        TF_Single_Form5::FormShow();
        ++shown;
    }
    void B_SairClick() override
    {
        ++exitClicks;
        if (!m_keepOpen)
            TF_Single_Form5::B_SairClick();
    }

    QLineEdit* first = nullptr;
    QLineEdit* second = nullptr;
    QPushButton* confirm = nullptr;
    int created = 0;
    int shown = 0;
    int exitClicks = 0;

private:
    bool m_keepOpen;
};

// A failed ASSERT_TRUE leaves just this helper and not the calling test, which goes on with the
// failure recorded.
void showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(BaseWindows, GlobalFrameHasTheCommandBarAndStaysFixed)
{
    TF_Global_Form5 window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("<Inserir um Título>"));
    QToolButton* button = window.addToolButton(QStringLiteral("B_Teste"), QStringLiteral("&Teste"), QStringLiteral("Dica"));
    EXPECT_EQ(window.toolButton(QStringLiteral("B_Teste")), button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Dica"));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button->iconSize(), QSize(24, 24)); // a picture a user can read
    // Sizes and positions are read after showing, because Qt settles the layouts at that point.
    showActive(window);

    EXPECT_EQ(window.Panel_ToolBar->height(), 37);
    EXPECT_EQ(window.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(window.Panel_Separator_1->width(), 1);
    EXPECT_EQ(button->height(), 26);
    EXPECT_GE(button->width(), 70);
    EXPECT_EQ(window.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    // From top to bottom the order is command bar, bevel, content area, without overlap.
    EXPECT_LT(window.Panel_ToolBar->geometry().bottom(), window.Bevel_Panel->geometry().top());
    EXPECT_LE(window.Bevel_Panel->geometry().bottom(), window.contentArea()->geometry().top());
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    const QPoint screenCentre = window.screen()->availableGeometry().center();
    // Allows two pixels, horizontal and vertical added together, for rounding when the frame is
    // centred.
    EXPECT_LE((window.frameGeometry().center() - screenCentre).manhattanLength(), 2);
}

TEST(BaseWindows, SingleWindowHasTheExitCommandFirst)
{
    ProbeWindow window;
    auto buttons = window.ToolBar1->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(buttons.isEmpty());
    EXPECT_EQ(window.ToolBar1->layout()->itemAt(0)->widget(), window.B_Sair);
    EXPECT_EQ(window.B_Sair->objectName(), QStringLiteral("B_Sair"));
    EXPECT_EQ(window.B_Sair->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(window.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    EXPECT_TRUE(window.B_Sair->font().bold());
    EXPECT_EQ(window.B_Sair->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    EXPECT_FALSE(window.B_Sair->icon().isNull());
    EXPECT_EQ(window.Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(window.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_TRUE(window.PopupMenu3->actions().contains(window.Sair1));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    showActive(window);
    // Unlike the global frame, this window can be resized.
    EXPECT_NE(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.created, 1);
}

TEST(BaseWindows, EnterMovesToTheNextFieldAndNeverReachesIt)
{
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both need
    // checking.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        ProbeWindow window;
        QSignalSpy returnPressed(window.first, &QLineEdit::returnPressed);
        QSignalSpy confirmed(window.confirm, &QPushButton::clicked);
        showActive(window);
        window.first->setFocus();
        ASSERT_TRUE(window.first->hasFocus());

        QTest::keyClicks(window.first, QStringLiteral("abc"));
        QTest::keyClick(window.first, key);
        EXPECT_TRUE(window.second->hasFocus());
        EXPECT_EQ(window.first->text(), QStringLiteral("abc"));
        // A QLineEdit emits returnPressed when it receives the key. Zero signals show that Enter
        // was taken before it got to the field.
        EXPECT_EQ(returnPressed.count(), 0);

        QTest::keyClick(window.second, key);
        EXPECT_TRUE(window.confirm->hasFocus());
        // Even on the default button itself Enter only moves on.
        QTest::keyClick(window.confirm, key);
        EXPECT_EQ(confirmed.count(), 0);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(BaseWindows, EnterInAnotherWindowIsLeftAlone)
{
    // The base window is open while the plain dialog gets the key. If its Enter handling reached
    // beyond itself, the dialog's default button would not be clicked.
    ProbeWindow owner;
    showActive(owner);
    QDialog other;
    auto* edit = new QLineEdit(&other);
    auto* ok = new QPushButton(QStringLiteral("OK"), &other);
    ok->setDefault(true);
    auto* layout = new QVBoxLayout(&other);
    layout->addWidget(edit);
    layout->addWidget(ok);
    QSignalSpy pressed(ok, &QPushButton::clicked);
    showActive(other);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(pressed.count(), 1);
}

TEST(BaseWindows, EscapeClosesThroughTheExitButton)
{
    struct Case {
        const char* name;
        bool keepOpen;
        bool focusInField;
    };
    const Case cases[] = {
        {"field focused", false, true},
        {"no field focused", false, false},
        {"exit button changed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeWindow window(c.keepOpen);
        showActive(window);
        // Without a focused field the key goes to the window itself, which must react in the same
        // way.
        QWidget* target = &window;
        if (c.focusInField) {
            window.second->setFocus();
            target = window.second;
        }
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(window.exitClicks, 1);
        // A QDialog hides itself on Escape. Staying visible with keepOpen set shows that the key
        // led to the exit click and nothing else.
        EXPECT_EQ(window.isVisible(), c.keepOpen);
    }
}

TEST(BaseWindows, EscapeFollowsAnExitButtonRewiredByTheWindow)
{
    ProbeWindow window;
    int other = 0;
    // The null receiver and method act as wildcards, so this removes whatever was connected to the
    // click, including the base window's own handler.
    QObject::disconnect(window.B_Sair, &QToolButton::clicked, nullptr, nullptr);
    QObject::connect(window.B_Sair, &QToolButton::clicked, &window, [&other] { ++other; });
    showActive(window);
    window.first->setFocus();
    QTest::keyClick(window.first, Qt::Key_Escape);
    window.Sair1->trigger();
    // One click comes from Escape and one from triggering the menu action; both end at the rewired
    // button.
    EXPECT_EQ(other, 2);
    EXPECT_EQ(window.exitClicks, 0);
    EXPECT_TRUE(window.isVisible());
}

TEST(BaseWindows, ModalWindowEndsOnEscape)
{
    ProbeWindow window;
    // Queued before exec() because that call blocks. The timer fires inside the dialog's own event
    // loop, once the window is up.
    QTimer::singleShot(0, &window, [&window] {
        QApplication::setActiveWindow(&window);
        window.first->setFocus();
        QTest::keyClick(window.first, Qt::Key_Escape);
    });
    EXPECT_EQ(window.exec(), QDialog::Rejected);
    EXPECT_EQ(window.exitClicks, 1);
}

TEST(BaseWindows, ShowHookRunsOncePerShow)
{
    ProbeWindow window;
    EXPECT_EQ(window.shown, 0);
    showActive(window);
    EXPECT_EQ(window.shown, 1);
    window.hide();
    window.show();
    // Hiding and showing again counts as a second show, so work done in the hook is repeated.
    EXPECT_EQ(window.shown, 2);
}

} // namespace

TEST(CommandIconsTest, EveryCommandHasAReadablePictureAlsoWithoutATheme)
{
    const char* const names[] = {"application-exit", "edit-find", "document-export", "document-import", "edit-select-all",
                                 "edit-select-none", "edit-select-invert", "x-office-spreadsheet", "document-print",
                                 "view-list-details", "edit-delete", "document-open"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(command_icons::named(name).pixmap(24, 24).isNull());
        // The module's own picture, for a host whose desktop has no theme at all.
        const QPixmap own = QIcon(QStringLiteral(":/norva/icons/%1.svg").arg(QString::fromLatin1(name))).pixmap(24, 24);
        // Loading from the resource path bypasses the desktop theme. A null pixmap here means that
        // the picture is missing from the resources or cannot be rendered.
        ASSERT_FALSE(own.isNull());
        EXPECT_EQ(own.size(), QSize(24, 24));
    }
}
