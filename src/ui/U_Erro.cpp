/*
 * Shows errors in a frameless, self-painted dialog. Translate sorts each exception into one of
 * three paths: silent for an abort, a list of inconsistencies for an accounting error, or the
 * translated message for the rest. Both visible paths take their session from the data module and
 * open their window through execHook. The raw message is kept beside the translated one, so that
 * the popup menu can copy both.
 */
#include "ui/U_Erro.h"

#include "db/Query.h"
#include "db/ErrorTranslation.h"
#include "db/U_Datamodule_Library.h"
#include "ui/U_ProcessarContabilizacaoInconsistencia.h"
#include "core/Error.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The icon spans 14 to 56, which leaves 14 pixels above the text; the title band ends 10 pixels
// before this limit.
constexpr int kIconBand = 70; // room for the icon above the text

// Looked up at each use instead of being kept, so the dialog can be constructed before the data
// module exists. Showing an error does need the module.
db::Session& moduleSession()
{
    TDataModule_Library* module = DataModule_Library();
    if (!module)
        throw norva::Error(QStringLiteral("O módulo de acesso ao banco de dados não foi criado."));
    return module->Database1;
}

} // namespace

std::function<int(QDialog&)> TF_Erro::execHook = [](QDialog& dialog) { return dialog.exec(); };

TF_Erro::TF_Erro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(440, 270);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    // Leaves the viewport unfilled, so the gradient painted by the dialog shows behind the text.
    Memo1->viewport()->setAutoFillBackground(false);
    QFont memoFont = Memo1->font();
    memoFont.setPointSizeF(memoFont.pointSizeF() + 1);
    Memo1->setFont(memoFont);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setFixedSize(90, 28);
    // Clicking the button leaves the focus, and with it the keyboard, in the message text.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] { Copiarinformaestcnicas1Click(); });
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Key_Return is the main keyboard's key and Key_Enter the keypad's, so both have to be listed.
    Fechar1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1); // Enter closes the window wherever the focus is
    connect(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });

    // Replaces the editor's standard context menu with PopupMenu1.
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(SpeedButton1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, kIconBand, 24, 16);
    layout->setSpacing(10);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
}

TF_Erro::~TF_Erro() = default;

void TF_Erro::Translate(QObject* sender, const std::exception& e)
{
    Q_UNUSED(sender);
    // A command that stops silently has shown its own message already.
    if (dynamic_cast<const norva::Abort*>(&e))
        return;
    // Only the message text decides the path from here on; the exception's type no longer counts.
    const QString message = norva::messageOf(e);
    if (ErrorTranslation::isAccountingError(message))
        listAccountingInconsistencies();
    else
        showTranslated(message);
}

void TF_Erro::showTranslated(const QString& message)
{
    // Stored before translation, because Memo1 receives only the user's wording and the copy
    // command needs the raw text too.
    sMensagemTecnica = message;
    ErrorTranslation translation(moduleSession());
    Memo1->setPlainText(translation.userMessage(message));
    Memo1->setFocus();
    execHook(*this);
}

void TF_Erro::listAccountingInconsistencies()
{
    db::Session& session = moduleSession();
    ErrorTranslation translation(session);
    // ErrorTranslation decides when to run this callback. The list window exists only inside it,
    // and the query is closed and reopened so that it shows current rows; with no rows, no window
    // appears.
    translation.handleAccountingError([&session] {
        TF_ProcessarContabilizacaoInconsistencia window(session);
        window.Q_Inconsistencia->close();
        window.Q_Inconsistencia->open();
        if (!window.Q_Inconsistencia->isEmpty())
            execHook(window);
    });
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    // The empty string puts a blank line between the shown message and the technical one.
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

// Ends the modal run for the button, the menu entry and the Enter keys alike.
void TF_Erro::SpeedButton1Click() { done(QDialog::Accepted); }

void TF_Erro::showEvent(QShowEvent* event)
{
    // Centres only when the program shows the dialog. Spontaneous events come from the window
    // system, such as a restore after minimising, and leave the position alone. Without a screen
    // of its own the primary one is used.
    if (!event->spontaneous()) {
        if (QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            frame.moveCenter(target->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TF_Erro::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // Background: a soft vertical gradient inside a thin border, since the window has no frame.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The half-pixel inset puts the one-pixel border on pixel centres, from 0.5 to 439.5 across,
    // so antialiasing does not blur it over two pixels.
    QLinearGradient background(area.topLeft(), area.bottomLeft());
    background.setColorAt(0.0, QColor(232, 240, 252));
    background.setColorAt(0.45, QColor(250, 252, 255));
    background.setColorAt(1.0, QColor(214, 226, 244));
    painter.setPen(QPen(QColor(70, 100, 150), 1));
    painter.setBrush(background);
    painter.drawRect(area);

    QLinearGradient band(area.topLeft(), QPointF(area.left(), kIconBand - 10));
    band.setColorAt(0.0, QColor(40, 80, 150));
    // The same blue with alpha 0, so the band fades into the background without shifting its hue.
    band.setColorAt(1.0, QColor(40, 80, 150, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(band);
    painter.drawRect(QRectF(area.left(), area.top(), area.width(), kIconBand - 10));

    // Icon: a round warning sign above the text.
    const QRectF circle(24, 14, 42, 42);
    // The highlight sits up and to the left of the middle: the circle's centre is (45, 35), the
    // gradient's (39, 27), with a radius of 42 * 0.7 = 29.4.
    QRadialGradient shine(circle.center() - QPointF(6, 8), circle.width() * 0.7);
    shine.setColorAt(0.0, QColor(255, 214, 102));
    shine.setColorAt(1.0, QColor(224, 130, 20));
    painter.setPen(QPen(QColor(150, 80, 10), 1.5));
    painter.setBrush(shine);
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    QPainterPath mark;
    // The exclamation mark's bar runs from y 22 to 39 and its dot from 43 to 50, inside the
    // circle's 14 to 56.
    mark.addRoundedRect(QRectF(circle.center().x() - 3, circle.top() + 8, 6, 17), 3, 3);
    mark.addEllipse(QRectF(circle.center().x() - 3.5, circle.bottom() - 13, 7, 7));
    painter.drawPath(mark);

    QFont title = font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() + 3);
    painter.setFont(title);
    painter.setPen(Qt::white);
    // The circle ends at x 66, so the title starts at 80 and is 440 - 66 - 30 = 344 wide, stopping
    // 16 pixels before the right edge. It is painted after the band, whose blue makes the white
    // text readable.
    painter.drawText(QRectF(circle.right() + 14, circle.top(), width() - circle.right() - 30, circle.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, windowTitle());
}
