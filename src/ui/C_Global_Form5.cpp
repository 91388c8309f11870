/*
 * Builds the window skeleton, a fixed-height command bar, a line and a stretching content area,
 * and places the window the first time it is shown. The constructor creates the bar and the
 * content area, so derived constructors can add buttons and fields straight away. Sizing waits for
 * the first show, because by then the derived window has settled its size and whether it may be
 * resized.
 */
#include "ui/C_Global_Form5.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A child widget normally lets its parent's background show through; without the auto-fill the
// white palette colour would not be painted.
void paintWhite(QWidget* widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

TF_Global_Form5::TF_Global_Form5(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    // Replaces the whole set of flags, so a derived window that wants others must pass its
    // complete list, not just the additions.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    resize(640, 420);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // The 37 pixels hold the 5 pixel spacer and the 26 pixel button row; the remaining 6 go to the
    // stretch at the end of the bar's column.
    Panel_ToolBar->setFixedHeight(ToolBarHeight);
    paintWhite(Panel_ToolBar);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(5);
    paintWhite(Panel_TopToolBar);

    Panel_Separator_1 = new QFrame(Panel_ToolBar);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFrameShape(QFrame::VLine);
    Panel_Separator_1->setFrameShadow(QFrame::Plain);
    Panel_Separator_1->setLineWidth(1);
    Panel_Separator_1->setFixedWidth(1);
    Panel_Separator_1->setFixedHeight(ButtonHeight);

    ToolBar1 = new QWidget(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    paintWhite(ToolBar1);
    m_buttonRow = new QHBoxLayout(ToolBar1);
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(0);
    // This stretch must remain the last item of the row: addToolButton counts back from it to find
    // where a new button goes.
    m_buttonRow->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(Panel_Separator_1);
    row->addWidget(ToolBar1, 1);

    auto* bar = new QVBoxLayout(Panel_ToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(Panel_TopToolBar);
    bar->addLayout(row);
    bar->addStretch(1);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    m_contentArea = new QWidget(this);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));

    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(Panel_ToolBar);
    frame->addWidget(Bevel_Panel);
    // The only part with a stretch factor, so extra window height goes to the content and not to
    // the bar.
    frame->addWidget(m_contentArea, 1);
}

TF_Global_Form5::~TF_Global_Form5() = default;

// The name is the key toolButton() searches by, so it should be unique within the bar. The button
// belongs to ToolBar1 and is deleted with it.
QToolButton* TF_Global_Form5::addToolButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    // A picture a user can read beside the caption, within the bar's 26 pixels; the button grows to
    // its caption when that needs more than the bar's standard width.
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(ButtonIconSize, ButtonIconSize));
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    button->setFixedHeight(ButtonHeight);
    button->setMinimumWidth(ButtonWidth);
    button->setAutoRaise(true);
    // Command buttons are reached by mouse, mnemonic or shortcut; the tab order belongs to the fields.
    button->setFocusPolicy(Qt::NoFocus);
    // Inserts just before the trailing stretch: the first button finds a count of 1 and goes to
    // index 0, the second finds 2 and goes to index 1, which keeps the order of the calls.
    m_buttonRow->insertWidget(m_buttonRow->count() - 1, button);
    return button;
}

// Returns null when no button has that name.
QToolButton* TF_Global_Form5::toolButton(const QString& name) const
{
    return ToolBar1->findChild<QToolButton*>(name, Qt::FindDirectChildrenOnly);
}

QVBoxLayout* TF_Global_Form5::contentLayout()
{
    if (!m_contentArea->layout()) {
        // Building the layout with the area as parent also installs it, so the next call finds it
        // and returns the same one.
        auto* layout = new QVBoxLayout(m_contentArea);
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }
    return qobject_cast<QVBoxLayout*>(m_contentArea->layout());
}

void TF_Global_Form5::showEvent(QShowEvent* event)
{
    // Spontaneous shows come from the window system, such as a restore after minimising. Together
    // with m_placed this limits the placement to the first show, so a window closed and shown
    // again is not centred anew. A setSizeable() call after that has no effect on the size.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        if (!m_sizeable)
            setFixedSize(size());
        centreOnScreen();
    }
    QDialog::showEvent(event);
}

void TF_Global_Form5::centreOnScreen()
{
    QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target)
        return;
    // Centres in the area left free by taskbars and docks. A 640 x 420 frame in an available area
    // of 1920 x 1040 starting at 0,0 gets its top left corner at 640,310.
    QRect frame = frameGeometry();
    frame.moveCenter(target->availableGeometry().center());
    move(frame.topLeft());
}
