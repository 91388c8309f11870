#include "ui/C_Form5.h"

#include "ui/CommandIcons.h"

#include "ui/CommandRunner.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeable(true);

    B_Sair = addToolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    QFont font = B_Sair->font();
    font.setBold(true);
    B_Sair->setFont(font);
    QPalette palette = B_Sair->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    B_Sair->setPalette(palette);
    B_Sair->setIcon(exitIcon());
    connect(B_Sair, &QToolButton::clicked, this, [this] { norva::runCommand([this] { B_SairClick(); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    PopupMenu3->addAction(Sair1);
    addAction(Sair1); // the shortcut works wherever the focus is in this window
    connect(Sair1, &QAction::triggered, this, [this] { norva::runCommand([this] { Sair1Click(); }); });

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });

    // Keyboard preview: the window sees the keys of all its controls before they do.
    qApp->installEventFilter(this);
}

TF_Single_Form5::~TF_Single_Form5()
{
    qApp->removeEventFilter(this);
    if (!m_destroyed)
        FormDestroy();
}

void TF_Single_Form5::FormCreate()
{
    // Repaint what is already on screen before the derived window's own, often long, start-up.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() { m_destroyed = true; }

void TF_Single_Form5::FormKeyPress(QChar& key)
{
    if (key == QChar(13)) {
        key = QChar();
        focusNextPrevChild(true);
    }
}

void TF_Single_Form5::B_SairClick() { close(); }

void TF_Single_Form5::Sair1Click() { B_Sair->click(); }

bool TF_Single_Form5::belongsHere(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && widget->window() == this;
}

bool TF_Single_Form5::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !belongsHere(watched))
        return TF_Global_Form5::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // A key the focused control ignores travels up to its parents; preview it only at its start.
    const QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && watched != focus)
        return false;
    QChar key;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (!keyEvent->text().isEmpty())
        key = keyEvent->text().at(0);
    if (key.isNull())
        return false;
    FormKeyPress(key);
    return key.isNull();
}

void TF_Single_Form5::showEvent(QShowEvent* event)
{
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TF_Single_Form5::keyPressEvent(QKeyEvent* event)
{
    // Esc that no shortcut took (a control kept it for itself and let it go) still means "Sair".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Sair1->trigger();
        event->accept();
        return;
    }
    TF_Global_Form5::keyPressEvent(event);
}

QIcon TF_Single_Form5::exitIcon() { return command_icons::sair(); }
